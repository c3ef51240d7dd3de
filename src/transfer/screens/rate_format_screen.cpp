/*
 * Shows four boxes for the rate formats and records the one chosen for the transfer. Clicking a
 * box stores its number in the app state, turns that box red and reveals Next. Next opens the
 * transfer preview and closes this screen. setUp hides Next again, so a box must be clicked before
 * moving on. An event filter paints the frame behind whichever of Next or End has focus red and
 * the other olive.
 */
#include "transfer/screens/rate_format_screen.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/widgets.h"

#include <QEvent>

namespace {
// Captions in the order of rate formats 1 to 4; box i reports format i + 1.
const QString kBoxCaptions[4] = {
    QStringLiteral("現勝率  Ｏ.ＯＯ  近勝率  Ｏ.ＯＯ  当地　　 Ｏ.ＯＯボート　 ＯＯ％"),
    QStringLiteral("現勝率  Ｏ.ＯＯ 近勝率  Ｏ.ＯＯ  当地     ＯＯ％ボート　 ＯＯ％"),
    QStringLiteral("現勝率  Ｏ.ＯＯ  近勝率  ＯＯ％当地     ＯＯ％ボート　 ＯＯ％"),
    QStringLiteral("現勝率  ＯＯ％ 近勝率  ＯＯ％ 当地     ＯＯ％ボート　 ＯＯ％"),
};
} // namespace

RateFormatScreen::RateFormatScreen(App& app) : Screen(app, forms::kRateFormat)
{
    setWindowTitle(QStringLiteral("選択"));
    placeWindow(5295, 330, 6660, 8205);
    setBackground(this, colours::olive);

    makeLabel(this, "Label6", QStringLiteral("プログラム(Velmira)に送るデータを下記の四つから選んでください"), 120, 120,
              6375, 735, colours::yellow, colours::maroon);
    makeLabel(this, "Label7", QStringLiteral("ＢＯＸをクリックしてください"), 120, 960, 3735, 375, colours::yellow,
              colours::maroon);
    makeLabel(this, "Label9", QStringLiteral("番組表の[登番・体重]に加え・下記のデータ"), 120, 1440, 5775, 375,
              colours::black, colours::lightCyan, 14.25, Qt::AlignCenter);
    for (int i = 0; i < 4; ++i) {
        // Boxes stack 1560 units apart from 1920, so the fourth starts at 1920 + 3 x 1560 = 6600.
        m_boxes[size_t(i)] =
            makeClickableLabel(this, QStringLiteral("Label%1").arg(i + 1), kBoxCaptions[i], 600, 1920 + i * 1560, 2535,
                               1455, colours::black, colours::lightCyan, 18, Qt::AlignLeft | Qt::AlignTop);
        // i is captured by value, so each box keeps its own format number.
        connect(m_boxes[size_t(i)], &ClickableLabel::clicked, this, [this, i] { chooseRateFormat(i + 1); });
    }

    // Each frame lies behind its button, 240 twips wider on either side and 120 above and below.
    m_nextFrame = makeRectangle(this, "Label5", 4680, 4920, 1815, 975, colours::olive);
    m_next = makeButton(this, "Command1", QStringLiteral("次へ(&N)"), 4920, 5040, 1335, 735);
    auto* back = makeButton(this, "Command3", QStringLiteral("戻る(&R)"), 4800, 6240, 1455, 495, 15.75);
    m_endFrame = makeRectangle(this, "Label8", 4680, 7080, 1815, 735, colours::olive);
    m_end = makeButton(this, "Command2", QStringLiteral("END(&X)"), 4920, 7200, 1335, 495);
    // Next and its frame stay hidden until a box is clicked.
    m_nextFrame->hide();
    m_next->hide();
    // Tab order runs Next, End, Back.
    setTabOrder(m_next, m_end);
    setTabOrder(m_end, back);
    // Only Next and End are watched, so focus moving to Back or a box leaves both frames as they
    // last were.
    m_next->installEventFilter(this);
    m_end->installEventFilter(this);

    connect(m_next, &QPushButton::clicked, this, [this] {
        // The preview opens before this screen closes; the rate format was already stored by the
        // box click.
        this->app().open(forms::kTransferPreview);
        this->app().close(objectName());
    });
    connect(back, &QPushButton::clicked, this, [this] { this->app().close(objectName()); });
    connect(m_end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(back);
}

void RateFormatScreen::setUp()
{
    update();
    // From now on the start-up screen takes no input for the rest of the run.
    app().disable(forms::kStartUp);
    m_next->hide();
    m_nextFrame->hide();
    // End takes focus here, since Next is hidden.
    App::focus(m_end);
}

void RateFormatScreen::chooseRateFormat(int n)
{
    // Stored at once; a later click overwrites it, and only the last box clicked stays red.
    app().state.rateFormat = n;
    for (int i = 0; i < 4; ++i)
        setBackground(m_boxes[size_t(i)], i + 1 == n ? colours::red : colours::lightCyan);
    m_nextFrame->show();
    m_next->show();
    App::focus(m_next);
}

bool RateFormatScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // A focus-in on either watched button sets both frames, so exactly one is red. The event
        // then still goes on to the base filter.
        const bool next = watched == m_next;
        setBackground(m_nextFrame, next ? colours::red : colours::olive);
        setBackground(m_endFrame, next ? colours::olive : colours::red);
    }
    return Screen::eventFilter(watched, event);
}
