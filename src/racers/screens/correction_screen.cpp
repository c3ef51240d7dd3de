#include "racers/screens/correction_screen.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/widgets.h"
#include "racers/racer_table.h"
#include "racers/screens/arrow_data_control.h"
#include "racers/table_read.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int kSpace = 32;
constexpr int kEnter = 13;
constexpr int kStoredLength = 4;
const QColor kChosenLabel{192, 64, 0};
const QString kOneBlank = QStringLiteral(" ");
const QString kNoRacer = QStringLiteral("選手がいません。保存していません");
const QString kPastLast = QStringLiteral("最後の選手は保存済みです。[三角マーク]で選手を選んでください");
const QString kNoValue = QStringLiteral("値がありません。保存していません");
const QString kNotStored = QStringLiteral("。保存していません");
const QString kReadAgain = QStringLiteral("もう一度[ENTER]を押してください");
// Told where the focus may stand anywhere (END holds it when the screen opens): the label puts
// it in the edit box, where Enter reads the table again.
const QString kChooseAndEnter = QStringLiteral("訂正したいデータの[ＢＯＸ]をクリックして[ENTER]を押してください");
const QString kReadNow =
    QStringLiteral("選手を読み込みました。保存していません。値を確かめてから[ENTER]を押してください");

struct FieldLayout {
    const char* field;
    const char* caption;
    int maxLength;
    int left;
    int top;
    double points;
};

constexpr std::array<FieldLayout, CorrectionScreen::kFieldCount> kLayout = {{
    {"WT", "体重", 3, 240, 2400, 18},
    {"Gen", "現勝率", 5, 240, 3120, 15.75},
    {"GenP", "現勝率(%)", 5, 1920, 3120, 14.25},
    {"Kin", "近勝率", 5, 240, 3840, 14.25},
    {"KinP", "近勝率(%)", 5, 1920, 3840, 14.25},
    {"Touti", "当地勝率", 5, 240, 4560, 14.25},
    {"ToutiP", "当地率(%)", 5, 1920, 4560, 14.25},
    {"Motor", "モーター", 5, 240, 5280, 14.25},
    {"Boat", "ボート勝率", 5, 240, 6000, 12},
}};

bool isBlankOrEmpty(const QString& text)
{
    return text.trimmed().isEmpty();
}
} // namespace

CorrectionScreen::CorrectionScreen(App& app)
    : Screen(app, forms::kCorrection,
             Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("訂正"));
    placeWindow(5460, 330, 6495, 8205);
    setFixedSize(size());
    setBackground(this, colours::orange);
    m_recordSet.open(app.paths.database());

    makeLabel(this, QStringLiteral("lblTeisei"), QStringLiteral("訂正したいデータの[ＢＯＸ]をクリックしてください"),
              360, 240, 2775, 975, colours::yellow, colours::darkRed, 15.75);
    auto* dataControl = new ArrowDataControl(this, m_recordSet, QStringLiteral("　登番"), 3840, 120, 2055, 375);

    m_touban =
        makeTextBox(this, QStringLiteral("txtTouban"), 3960, 1680, 1575, 615, colours::black, colours::lightCyan, 18);
    m_namae =
        makeTextBox(this, QStringLiteral("txtNamae"), 3600, 2520, 2415, 495, colours::black, colours::lightCyan, 18);
    m_namae->setMaxLength(8);
    m_touban->onKeyPress = [this](int code) { return commitFieldValue(m_touban, "Touban", code); };
    m_namae->onKeyPress = [this](int code) { return commitFieldValue(m_namae, "Namae", code); };
    m_touban->swallowsControlKeys = true;
    m_namae->swallowsControlKeys = true;

    for (int i = 0; i < kFieldCount; ++i) {
        const FieldLayout& l = kLayout[size_t(i)];
        const QString field = QLatin1String(l.field);
        FieldControls& c = m_fields[size_t(i)];
        c.field = l.field;
        c.label = makeClickableLabel(this, QStringLiteral("lbl") + field, QString::fromUtf8(l.caption), l.left, l.top,
                                     1455, 495, colours::blue, colours::lightGreen, l.points);
        c.storedBox = makeTextBox(this, QStringLiteral("txt") + field + u'1', 4080, 3360, 975, 420, colours::navy,
                                  colours::lightGreen, 14.25);
        c.storedBox->setMaxLength(l.maxLength);
        c.storedBox->setReadOnly(true);
        c.storedBox->setFocusPolicy(Qt::NoFocus);
        c.storedBox->hide();
        c.editBox = makeTextBox(this, QStringLiteral("txt") + field, 3840, 3840, 1575, 615, colours::black,
                                colours::lightCyan, 20.25);
        c.editBox->setMaxLength(l.maxLength);
        c.editBox->hide();
        TextBox* box = c.editBox;
        const char* name = l.field;
        box->onKeyPress = [this, box, name](int code) { return commitFieldValue(box, name, code); };
        box->swallowsControlKeys = true;
        connect(c.label, &ClickableLabel::clicked, this, [this, i] { openFieldEditor(i); });
    }
    m_enterHint = makeLabel(this, QStringLiteral("lbl1"), QStringLiteral("[ENTER]で確定・次へ"), 3480, 4560, 2895, 375,
                            colours::yellow, colours::darkRed, 14.25, Qt::AlignCenter);
    m_enterHint->hide();
    // Below the hint, right of the labels and above the buttons: room for a reason and the way on.
    m_notice = makeLabel(this, QStringLiteral("lblNotice"), QString(), 1755, 5040, 4680, 2280, colours::yellow,
                         colours::red, 12, Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setRoomToGrow(m_notice->geometry(), kNoticeSmallestPoints);
    m_notice->hide();
    auto* back = makeButton(this, QStringLiteral("Command2"), QStringLiteral("戻る(&R)"), 2880, 7440, 1335, 615, 14.25);
    m_back = back;
    m_end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 4440, 7440, 1455, 615, 15.75);
    connect(back, &QPushButton::clicked, this, [this] { this->app().close(objectName()); });
    connect(m_end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    // Closing stores nothing: a value typed without Enter is dropped, as 戻る drops it.
    setFrameClose(back);

    // Focus order: the chosen edit box, END, back, the number, the name; hidden boxes are skipped.
    for (int i = 0; i + 1 < kFieldCount; ++i)
        setTabOrder(m_fields[size_t(i)].editBox, m_fields[size_t(i + 1)].editBox);
    setTabOrder(m_fields.back().editBox, m_end);
    setTabOrder(m_end, back);
    setTabOrder(back, m_touban);
    setTabOrder(m_touban, m_namae);

    for (TextBox* box : {m_touban, m_namae})
        box->installEventFilter(this);
    for (const FieldControls& c : m_fields)
        c.editBox->installEventFilter(this);
    connect(&m_recordSet, &RecordSet::currentChanged, this, &CorrectionScreen::showCurrentRacer);
    // After an arrow the box being typed into starts empty, as when it gets the focus, so that
    // what Enter stores is only what was typed for the racer now shown.
    connect(dataControl, &ArrowDataControl::moved, this, [this] {
        m_pastLast = false;
        showNotice({});
        if (auto* box = qobject_cast<TextBox*>(focusWidget()); box && box->onKeyPress)
            box->clear();
    });
    showCurrentRacer();
}

// The data control and the boxes' handlers use the record set.
CorrectionScreen::~CorrectionScreen()
{
    releaseControls();
}

void CorrectionScreen::setUp()
{
    m_pastLast = false;
    showNotice({});
    // The table was read as the screen was made; every later opening reads it again.
    FailureReason unread = FailureReason::None;
    if (!m_opened && !m_recordSet.rowsRead())
        unread = tableFailureReason(m_recordSet);
    else if (m_opened)
        unread = rereadKeepingRows(m_recordSet);
    m_recordSet.moveFirst();
    tellUnread(unread);
    if (!m_opened) {
        m_opened = true;
        App::focus(m_end);
    }
}

void CorrectionScreen::showCurrentRacer()
{
    m_touban->setText(m_recordSet.displayText(u"Touban"));
    m_namae->setText(m_recordSet.displayText(u"Namae"));
    for (const FieldControls& c : m_fields) {
        const QString stored = m_recordSet.displayText(QString::fromLatin1(c.field));
        c.editBox->setText(stored);
        c.storedBox->setText(stored);
    }
}

void CorrectionScreen::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        rereadCurrentRacer();
}

// A box that still shows the stored value shows the value read now; a box the user has typed
// into, emptied or left a blank in keeps its text and its insertion point.
void CorrectionScreen::rereadCurrentRacer()
{
    struct Shown {
        TextBox* box;
        QString field;
        QString stored;
        QString text;
        int cursor;
    };
    std::vector<Shown> shown;
    auto note = [&](TextBox* box, const QString& field) {
        shown.push_back({box, field, m_recordSet.displayText(field), box->text(), box->cursorPosition()});
    };
    note(m_touban, QStringLiteral("Touban"));
    note(m_namae, QStringLiteral("Namae"));
    for (const FieldControls& c : m_fields)
        note(c.editBox, QString::fromLatin1(c.field));
    if (m_recordSet.isPending())
        return;
    // What was typed while no racer was shown is kept for no racer.
    const bool racersShown = m_recordSet.rowCount() > 0;
    const FailureReason unread = rereadKeepingRows(m_recordSet);
    tellUnread(unread);
    if (unread != FailureReason::None || !racersShown)
        return;
    for (const Shown& s : shown) {
        if (s.text != s.stored) {
            s.box->setText(s.text);
            s.box->setCursorPosition(s.cursor);
        }
    }
}

// ClearBoxOnFocus: a box that gets the focus is emptied (only what it shows). Coming back to
// the window gives the focus back without emptying it.
bool CorrectionScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            static_cast<TextBox*>(watched)->clear();
    }
    return Screen::eventFilter(watched, event);
}

void CorrectionScreen::openFieldEditor(int index)
{
    FieldControls& chosen = m_fields[size_t(index)];
    chosen.editBox->show();
    chosen.editBox->setText(kOneBlank);
    chosen.editBox->setCursorPosition(0);
    chosen.storedBox->show();
    App::focus(chosen.editBox);
    m_enterHint->show();
    showNotice({});
    for (const FieldControls& c : m_fields)
        setColours(c.label, colours::blue, &c == &chosen ? kChosenLabel : colours::lightGreen);
    for (const FieldControls& c : m_fields) {
        if (&c != &chosen)
            c.editBox->hide();
    }
    for (const FieldControls& c : m_fields) {
        if (&c != &chosen)
            c.storedBox->hide();
    }
}

void CorrectionScreen::tellUnread(FailureReason reason)
{
    if (reason == FailureReason::None) {
        if (m_unreadTold)
            showNotice({});
        return;
    }
    showNotice(tableUnreadText(m_recordSet, reason, kChooseAndEnter));
    m_unreadTold = true;
}

void CorrectionScreen::keepRefusedText(TextBox* box)
{
    const QString typed = box->text();
    m_recordSet.cancelUpdate(); // shows the racer as stored again
    box->setText(typed);
}

void CorrectionScreen::showNotice(const QString& text)
{
    m_unreadTold = false;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    makeRoomForNotice();
}

void CorrectionScreen::makeRoomForNotice()
{
    const QRect place = twipsRect(1755, 5040, 4680, 2280);
    int growth = 0;
    if (!m_notice->text().isEmpty()) {
        const int need = m_notice->heightFor(place.width());
        growth = std::max(0, need - place.height());
    }
    const int designHeight = twips(8205);
    QPoint at = m_placeBeforeGrowth.value_or(pos());
    if (const QScreen* s = screen(); s && growth > 0) {
        // Within the screen: moved up as far as needed, and never taller than it.
        const QRect room = s->availableGeometry();
        const int frame = frameGeometry().height() - height();
        growth = std::min(growth, room.height() - frame - designHeight);
        at.setY(std::min(at.y(), room.bottom() + 1 - frame - designHeight - growth));
        at.setY(std::max(at.y(), room.top()));
        growth = std::max(0, growth);
    }
    m_notice->resize(place.width(), place.height() + growth);
    if (growth == m_noticeGrowth)
        return;
    const int shift = growth - m_noticeGrowth;
    m_noticeGrowth = growth;
    setFixedSize(width(), designHeight + growth);
    for (QPushButton* b : {m_back, m_end})
        b->move(b->x(), b->y() + shift);
    if (growth > 0 && at != pos()) {
        if (!m_placeBeforeGrowth)
            m_placeBeforeGrowth = pos();
        move(at);
    } else if (growth == 0 && m_placeBeforeGrowth) {
        move(*m_placeBeforeGrowth);
        m_placeBeforeGrowth.reset();
    }
}

// CommitFieldValue. Enter stores into the current racer only: with no racer, after the last
// racer has taken its value, or for a text that is no value (empty, blanks), nothing is stored.
// A value the table refuses leaves the racer as stored and current, with the text still in the
// box to be corrected, or to be stored again once the file is free. Whenever nothing is stored
// the notice says why.
bool CorrectionScreen::commitFieldValue(TextBox* box, const char* field, int code)
{
    if (code == kSpace) {
        box->clear();
        return true;
    }
    if (code == kEnter) {
        const QString value = box->text().left(kStoredLength);
        if (!m_recordSet.rowsRead() && m_recordSet.rowCount() == 0) {
            // The table could not be read, which is no empty table: Enter reads it again, and
            // the racers read are shown before anything is stored into them.
            const QString typed = box->text();
            const FailureReason unread = rereadKeepingRows(m_recordSet);
            box->setText(typed);
            if (unread != FailureReason::None) {
                showNotice(tableNotReadText(m_recordSet, QStringLiteral("保存していません"), unread) +
                           QStringLiteral("。") + tryAgainText(unread, kReadAgain));
                m_unreadTold = true;
                return true;
            }
            m_recordSet.moveFirst();
            box->setText(typed);
            showNotice(m_recordSet.hasCurrent() ? kReadNow : kNoRacer);
            return true;
        }
        if (!m_recordSet.hasCurrent()) {
            showNotice(kNoRacer);
            return true;
        }
        if (m_pastLast) {
            showNotice(kPastLast);
            return true;
        }
        if (isBlankOrEmpty(value)) {
            showNotice(kNoValue);
            return true;
        }
        const bool wasLast = m_recordSet.position() == m_recordSet.rowCount() - 1;
        m_recordSet.edit();
        m_recordSet.setField(QString::fromLatin1(field), value);
        bool stored = true;
        if (wasLast) {
            stored = m_recordSet.store();
        } else {
            m_recordSet.moveNext();
            stored = !m_recordSet.isPending();
        }
        if (!stored) {
            const FailureReason reason = tableFailureReason(m_recordSet);
            if (reason == FailureReason::RowGone) {
                // The racer read is gone from the file, or its row holds another racer now:
                // nothing can be stored into it. The screen shows the table as stored, and the
                // box holds nothing typed for the racer now shown.
                m_recordSet.cancelUpdate();
                rereadKeepingRow(m_recordSet);
                m_pastLast = false;
                box->clear();
                showNotice(reasonText(reason) + kNotStored);
                return true;
            }
            showNotice(refusalText(value, reason));
            keepRefusedText(box);
            return true;
        }
        // After the last racer it stays current, showing what it now holds.
        m_pastLast = wasLast;
        showNotice({});
        box->setText(kOneBlank);
        box->setCursorPosition(0);
        return true;
    }
    return code < '.' || code > '9';
}

QString CorrectionScreen::refusalText(const QString& value, FailureReason reason) const
{
    const QString held = repeatedTouban(m_recordSet);
    if (!held.isEmpty())
        return QStringLiteral("登番 %1 の選手はもう表にいます").arg(held) + kNotStored;
    // The table refused the value itself; any other reason lies with the file, and the same
    // value can be stored once the file is free again.
    if (reason == FailureReason::Other)
        return QStringLiteral("「%1」は保存できません。直してから[ENTER]を押してください").arg(value.trimmed());
    return QStringLiteral("[Ban.mdb]：") + reasonText(reason) + kNotStored;
}
