#include "navigation/screens/start_screens.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/widgets.h"
#include "navigation/first_run.h"
#include "navigation/screens/pictures.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
// Green as the direction menu's second box has it: yellow stays readable on it.
const QColor kBoxGreen{0, 128, 0};
// The terms screen's height, and the band below it that the recovery notice takes, in twips.
constexpr int kTermsHeight = 5115;
constexpr int kRecoveredHeight = 1335;
constexpr int kRecoveredMargin = 120;
} // namespace

StartUpScreen::StartUpScreen(App& app) : Screen(app, forms::kStartUp)
{
    setMaximisedScreen(true);
    setWindowTitle(QStringLiteral("Corvaline"));
    setBackground(this, colours::lightCyan);

    placeTwips(new Picture(this, QStringLiteral("Picture2"), pictures::drawTitle), 3960, 2400, 3015, 2535);
    placeTwips(new Picture(this, QStringLiteral("Picture1"), pictures::drawLifeRing, false), 10440, 360, 735, 735);
    const int tops[6] = {1800, 2640, 3480, 4320, 5160, 6000};
    for (int i = 0; i < 6; ++i) {
        const int lane = i + 1;
        auto* boat = new Picture(this, QStringLiteral("Main(%1)").arg(i),
                                 [lane](QPainter& p, const QRect& r) { pictures::drawBoat(p, r, lane); });
        placeTwips(boat, 600, tops[i], 1530, 360);
    }
    // Its one action ends the program; disabled by the rate-format screen, it takes none.
    setFrameClose([this] { this->app().endProgram(); });
}

void StartUpScreen::setUp()
{
    // Not waited for: the steps below are short, the terms screen follows, and the event loop then
    // paints both as soon as the window system exposes them.
    repaint();
    app().state.csvMade = 0;
    const FirstRunOutcome outcome = prepareDataRoot(app().paths);
    if (auto* terms = qobject_cast<TermsScreen*>(app().open(forms::kTerms)))
        terms->setRecoveryNotice(recoveryNotice(outcome));
}

void StartUpScreen::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        app().endProgram();
}

TermsScreen::TermsScreen(App& app) : Screen(app, forms::kTerms)
{
    setWindowTitle(QStringLiteral("許諾"));
    placeWindow(240, 1995, 11460, kTermsHeight);
    setBackground(this, colours::blue);

    placeTwips(new Picture(this, QStringLiteral("Picture1"), pictures::drawTerms), 480, 240, 10575, 3550);
    // The red frame lies behind the accept button, so it is made first.
    makeRectangle(this, QStringLiteral("Label1"), 4920, 3960, 4215, 735, colours::red);
    m_accept = makeButton(this, QStringLiteral("Command1"), QStringLiteral("上の許諾文に従い実行 (&N)"), 5040, 4080,
                          3975, 495);
    auto* end = makeButton(this, QStringLiteral("Command2"), QStringLiteral("END(&X)"), 1320, 4200, 1575, 495);
    setTabOrder(m_accept, end);
    // Below the buttons, in a band the window grows by while it is shown: what the start-up did
    // about work a crash left half done, as wide as the terms and in a size that reads.
    m_recovered = makeLabel(this, QStringLiteral("lblRecovered"), QString(), 480, kTermsHeight, 10575, kRecoveredHeight,
                            colours::yellow, colours::red, 12);
    m_recovered->hide();

    connect(m_accept, &QPushButton::clicked, this, [this] {
        this->app().hide(forms::kTerms);
        this->app().open(forms::kDirectionMenu);
    });
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    // Declining the terms: END is the only way off the screen but accepting them.
    setFrameClose(end);
}

void TermsScreen::setRecoveryNotice(const QString& text)
{
    m_recovered->setText(text);
    m_recovered->setVisible(!text.isEmpty());
    resize(width(), twips(text.isEmpty() ? kTermsHeight : kTermsHeight + kRecoveredHeight + kRecoveredMargin));
}

void TermsScreen::setUp()
{
    // The event loop runs next and paints the window as soon as it is exposed.
    repaint();
    App::focus(m_accept);
}

DirectionMenu::DirectionMenu(App& app) : Screen(app, forms::kDirectionMenu)
{
    setWindowTitle(QStringLiteral("Houkou"));
    placeWindow(2535, 1530, 6780, 5940);
    setBackground(this, colours::blue);

    makeLabel(this, QStringLiteral("Label4"),
              QStringLiteral(
                  "　[Tarnesk]に関連するプログラムと　[Ban.mdb]データベースを使用するプログラムは全て終了してください。"
                  "（さもないと、作成したデータが正しく保存されないケースが生じます）"),
              480, 360, 5655, 1455, colours::white, colours::red, 12);
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("下のどちらかの[BOX]をクリックして下さい"), 480, 2400,
              5655, 495, colours::yellow, colours::darkOrange, 12, Qt::AlignCenter);
    auto* build = makeClickableLabel(this, QStringLiteral("Label2"), QStringLiteral("データベースを作る"), 600, 3120,
                                     2415, 1455, colours::yellow, colours::darkOrange, 18);
    auto* past = makeClickableLabel(this, QStringLiteral("Label3"), QStringLiteral("過去のデータを見る"), 3600, 3120,
                                    2415, 1455, colours::yellow, kBoxGreen, 18);
    m_end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 4440, 5040, 1335, 495);
    auto* usage = makeButton(this, QStringLiteral("Command2"), QStringLiteral("使用説明"), 960, 5040, 1815, 495);
    setTabOrder(m_end, usage);

    connect(build, &ClickableLabel::clicked, this, [this] {
        this->app().open(forms::kVenueMap);
        this->app().close(forms::kDirectionMenu);
    });
    connect(past, &ClickableLabel::clicked, this, [this] { this->app().open(forms::kRestore); });
    connect(usage, &QPushButton::clicked, this, [this] { this->app().open(forms::kUsageText); });
    connect(m_end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    // The menu has no way back: END is the only way off it but its boxes and the usage text.
    setFrameClose(m_end);
}

void DirectionMenu::setUp()
{
    // The menu sets no focus of its own: the first control of its tab order, END, holds it.
    if (!focusWidget())
        m_end->setFocus(Qt::ActiveWindowFocusReason);
}
