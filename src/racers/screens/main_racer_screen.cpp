#include "racers/screens/main_racer_screen.h"

#include "app/app.h"
#include "common/leading_number.h"
#include "common/screens/form_names.h"
#include "common/screens/notice.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"
#include "db/record_set.h"
#include "racers/import.h"
#include "racers/racer_table.h"
#include "racers/screens/data_control.h"
#include "racers/screens/import_windows.h"
#include "racers/sort.h"
#include "racers/table_read.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The bound boxes in record order, with their places (twips) and key rules.
struct BoxSpec {
    const char* name;
    int left, top, width, height;
    int maxLength;       // 0: no limit
    char16_t lowerBound; // lowest character a number box takes; 0 for the name
    bool greenOnFocus;
};
constexpr std::array<BoxSpec, kRacerFieldCount> kBoxes = {{
    {"txtTouban", 1680, 840, 1695, 630, 0, u'0', false},
    {"txtNamae", 1680, 1560, 3255, 630, 0, 0, true},
    {"txtWT", 1680, 2400, 1575, 555, 5, u'.', true},
    {"txtGen", 1680, 3120, 1575, 540, 5, u'.', true},
    {"txtGenP", 3600, 3120, 1575, 540, 5, u'.', false},
    {"txtKin", 1680, 3840, 1575, 540, 5, u'.', true},
    {"txtKinP", 3600, 3840, 1575, 540, 5, u'.', false},
    {"txtTouti", 1680, 4560, 1575, 540, 5, u'.', true},
    {"txtToutiP", 3600, 4560, 1575, 540, 5, u'.', false},
    {"txtMotor", 1680, 5280, 1575, 540, 5, u'.', true},
    {"txtBoat", 1680, 6000, 1575, 540, 5, u'.', true},
}};
constexpr int kTouban = 0;
constexpr int kNamae = 1;
constexpr int kBoat = 10;
constexpr double kHighestTouban = 9999;
constexpr int kEscape = 27;

struct LabelSpec {
    const char* name;
    const char* text;
    int top;
};
constexpr std::array<LabelSpec, 8> kLabels = {{
    {"lblTitle", "登番", 840},
    {"lblNanae", "名前", 1680},
    {"lblISBN", "体重", 2400},
    {"lblGen", "現勝率", 3120},
    {"lblKin", "近勝率", 3840},
    {"lblTouti", "当地勝率", 4560},
    {"lblMortor", "モーター", 5280},
    {"lblBoat", "ボート勝率", 6000},
}};

constexpr double kButtonPoints = 11.25;

// The captions of the boxes, as the notices name them.
constexpr std::array<const char*, kRacerFieldCount> kFieldCaptions = {"登番",      "名前",     "体重",      "現勝率",
                                                                      "現勝率(%)", "近勝率",   "近勝率(%)", "当地勝率",
                                                                      "当地率(%)", "モーター", "ボート勝率"};

const QString kValueRefused = QStringLiteral("この行は保存できません。値を直すか、[Esc]で取り消してください");
const QString kNoTouban =
    QStringLiteral("登番がないため、この行は保存できません。登番を入れるか、[Esc]で取り消してください");
const QString kNotANumber =
    QStringLiteral("%1の「%2」は数ではないため、この行は保存できません。値を直すか、[Esc]で取り消してください");
// Enter stores the row only in the boat box (the other boxes move on), and the focus may stand
// anywhere when a store is refused: the words name the box.
const QString kFileFault = QStringLiteral("この行を保存できませんでした。[Ban.mdb]：%1。ボート[ENTER]か[三角マーク]で"
                                          "もう一度保存するか、[Esc]で取り消してください");
const QString kRowGone = QStringLiteral("この行は保存していません。[Ban.mdb]：%1。表を読み直しました");
const QString kTaken = QStringLiteral("登番 %1 の選手はもう表にいます。この行は保存できません。登番を直すか、"
                                      "[Esc]で取り消してください");
const QString kNotReread = QStringLiteral("表を読み直せませんでした");
const QString kShownAsRead = QStringLiteral("。前に読んだ表を表示しています");
const QString kNoneShown = QStringLiteral("選手を表示できません");

// The windows that MAIN opens, which act on or tell of the row and table it shows, or serve it:
// they close with MAIN, so that none is left buried under the venue map.
const std::array<const QString*, 8> kOpenedWindows = {
    &forms::kSearch,     &forms::kDeleteOne, &forms::kDeleteAll,  &forms::kTableUnchangedNotice,
    &forms::kCorrection, &forms::kRacerList, &forms::kRateFormat, &forms::kUsageText};

// A text the table takes in a REAL field: empty (stored as NULL) or a number.
bool isNumberText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = t.isEmpty();
    if (!ok)
        t.toDouble(&ok);
    return ok;
}

// The import's progress windows and notices, opened and closed by form name.
class ImportWindows : public ImportObserver {
public:
    explicit ImportWindows(App& app) : m_app(app) {}
    void readingStarted() override { m_app.open(forms::kImportProgress); }
    void cardMissing() override { m_app.open(forms::kMissingCard); }
    void readingEnded() override { m_app.close(forms::kImportProgress); }
    void sortStarted() override { m_app.open(forms::kSortProgress); }
    void sortEnded() override { m_app.close(forms::kSortProgress); }
    void tableUnchanged(const QString& why) override { unchanged = why; }
    std::optional<QString> unchanged;

private:
    App& m_app;
};

} // namespace

MainRacerScreen::MainRacerScreen(App& app) : Screen(app, forms::kMainRacer)
{
    setWindowTitle(QStringLiteral("MAIN"));
    setMaximisedScreen(true);
    placeWindow(0, 0, 12000, 8400);
    m_recordSet = new RecordSet(this);
    m_recordSet->open(app.paths.database());
    m_justOpened = true;
    app.setMainRecordSet(m_recordSet);
    buildControls();
    bindBoxes();
    connectButtons();
    showCurrentRow();
}

MainRacerScreen::~MainRacerScreen()
{
    // The boxes, the focus slot and the notice's lambdas use the record set and this screen.
    releaseControls();
}

void MainRacerScreen::buildControls()
{
    const QColor face = palette().color(QPalette::Window);
    m_venue = makeClickableLabel(this, QStringLiteral("lblRaceBA"), QString(), 240, 120, 2415, 495, colours::blue,
                                 colours::green, 15.75);
    m_dataControl = new DataControl(this, QStringLiteral("datBan"), QStringLiteral("登番"));
    placeTwips(m_dataControl, 2760, 120, 2295, 600);
    for (const LabelSpec& l : kLabels) {
        makeLabel(this, QLatin1String(l.name), QString::fromUtf8(l.text), 240, l.top, 1215, 495, colours::black, face,
                  14.25, Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        const BoxSpec& b = kBoxes[i];
        m_boxes[i] = makeTextBox(this, QLatin1String(b.name), b.left, b.top, b.width, b.height, colours::black,
                                 colours::lightCyan, 18);
        if (b.maxLength > 0)
            m_boxes[i]->setMaxLength(b.maxLength);
    }
    m_hint = makeLabel(this, QStringLiteral("lblKakutei"), QStringLiteral(" ボート[ENTER]で確定"), 1560, 6600, 3375,
                       375, colours::yellow, colours::darkRed, 12);
    m_hint->hide();
    m_notice = makeLabel(this, QStringLiteral("lblNotice"), QString(), 5280, 840, 4200, 2175, colours::yellow,
                         colours::red, 12, Qt::AlignCenter);
    // A long reason grows down the free column between the boxes and the buttons.
    m_notice->setRoomToGrow(twipsRect(5280, 840, 4200, 6120), kNoticeSmallestPoints);
    m_notice->hide();

    // The focus frames stand behind their buttons, so they are made first.
    m_frame3 = makeRectangle(this, QStringLiteral("Label3"), 9600, 4080, 2055, 975, colours::red);
    m_frame1 = makeRectangle(this, QStringLiteral("Label1"), 6120, 7080, 2415, 975, colours::red);
    m_frame2 = makeRectangle(this, QStringLiteral("Label2"), 3960, 7200, 1815, 735, colours::red);
    for (QLabel* frame : {m_frame1, m_frame2, m_frame3})
        frame->hide();

    auto button = [this](const char* name, const char* caption, int left, int top, int width, int height) {
        return makeButton(this, QLatin1String(name), QString::fromUtf8(caption), left, top, width, height,
                          kButtonPoints);
    };
    m_sort = button("Command3", "並べ替え(&N)", 9840, 120, 1935, 615);
    m_find = button("cmdFind", "検索(&K)", 10440, 960, 1335, 615);
    m_add = button("cmdAdd", "追加(&T)", 10440, 1920, 1335, 615);
    m_correct = button("cmdTeisei", "１項目訂正", 9960, 3000, 1815, 615);
    m_import = button("Command1", "番組表から全部追加", 9720, 4200, 1815, 735);
    m_delete = button("cmdDelete", "１つ削除(&D)", 9960, 5400, 1815, 615);
    m_deleteAll = button("Command2", "全部削除(&Z)", 9960, 6240, 1815, 615);
    m_usage = button("Command6", "使用説明", 240, 7200, 1695, 615);
    m_send = button("Command5", "データをプログラムに送る(&S)", 6240, 7200, 2175, 735);
    m_back = button("Command4", "戻る(&R)", 8760, 7200, 1455, 495);
    m_quit = button("cmdQuit", "END(&X)", 10440, 7200, 1335, 615);
    m_list = button("cmdItiran", "一覧表へ", 4080, 7320, 1575, 495);

    QWidget* order[] = {m_boxes[0], m_boxes[1], m_boxes[2], m_boxes[3], m_boxes[4],  m_boxes[5],
                        m_boxes[6], m_boxes[7], m_boxes[8], m_boxes[9], m_boxes[10], m_quit,
                        m_add,      m_delete,   m_find,     m_import,   m_deleteAll, m_sort,
                        m_list,     m_correct,  m_back,     m_send,     m_usage};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainRacerScreen::bindBoxes()
{
    for (int f = 0; f < kRacerFieldCount; ++f) {
        TextBox* box = m_boxes[size_t(f)];
        const BoxSpec& spec = kBoxes[size_t(f)];
        connect(box, &QLineEdit::textEdited, this, [this, f](const QString& text) { typedInto(f, text); });
        if (f == kNamae) {
            box->onKeyPress = [this, box](int code) {
                if (code == kEscape && hasRefusedRow()) {
                    abandonRefusedRow();
                    return true;
                }
                if (code != 13)
                    return false;
                sendTab(box);
                return true;
            };
        } else if (f == kBoat) {
            box->onKeyPress = [this, f](int code) {
                if (code == 13) {
                    commitRacerRow();
                    return true;
                }
                return numberKey(f, kBoxes[size_t(f)].lowerBound, code);
            };
        } else {
            box->onKeyPress = [this, f](int code) { return numberKey(f, kBoxes[size_t(f)].lowerBound, code); };
        }
        box->swallowsControlKeys = f != kNamae;
        if (spec.greenOnFocus)
            connect(box, &TextBox::gotFocus, this, [box] { setBackground(box, colours::lightGreen); });
        if (spec.greenOnFocus || f == kTouban)
            connect(box, &TextBox::lostFocus, this, [box] { setBackground(box, colours::lightCyan); });
    }
    connect(m_recordSet, &RecordSet::currentChanged, this, &MainRacerScreen::showCurrentRow);
    connect(m_recordSet, &RecordSet::rowsChanged, this, &MainRacerScreen::showCurrentRow);
    // Once the refused row is stored (mended) or dropped, its notices have nothing more to say.
    for (auto signal : {&RecordSet::currentChanged, &RecordSet::rowsChanged, &RecordSet::pendingChanged})
        connect(m_recordSet, signal, this, &MainRacerScreen::rowStateChanged);
    // A read that succeeded shows the table as the file holds it: the notice of a failed read is over.
    connect(m_recordSet, &RecordSet::rowsReset, this, [this] {
        if (m_said == Said::NotRead && m_recordSet->rowsRead())
            showNotice({});
    });
    connect(&app(), &App::screenClosed, this, [this](const QString& name) {
        if (app().hasEnded())
            return;
        // Closing the notice, by its button, Escape or its window, abandons the refused row.
        if (name == forms::kToubanTakenNotice && hasRefusedRow())
            abandonRefusedRow();
        // MAIN closed by another screen (the save's set-up, the preview's back button): the
        // notice of its row goes with it.
        if (name == forms::kMainRacer) {
            m_rowRefused = false;
            app().close(forms::kToubanTakenNotice);
        }
    });
}

void MainRacerScreen::connectButtons()
{
    App& a = app();
    auto opens = [this, &a](QPushButton* b, const QString& form) {
        connect(b, &QPushButton::clicked, this, [&a, form] { a.open(form); });
    };
    connect(m_quit, &QPushButton::clicked, this, [&a] { a.endProgram(); });
    connect(m_add, &QPushButton::clicked, this, &MainRacerScreen::addRacer);
    opens(m_delete, forms::kDeleteOne);
    connect(m_find, &QPushButton::clicked, this, [this, &a] {
        // On an empty table there is no first row; the search dialog opens all the same. A row
        // the table refused stays to be mended or dropped: the search would read the table again.
        if (!m_recordSet->moveFirst() && m_recordSet->isPending()) {
            refused();
            return;
        }
        a.open(forms::kSearch);
    });
    connect(m_import, &QPushButton::clicked, this, &MainRacerScreen::importRaceCard);
    opens(m_deleteAll, forms::kDeleteAll);
    connect(m_sort, &QPushButton::clicked, this, &MainRacerScreen::sortRacers);
    opens(m_list, forms::kRacerList);
    opens(m_correct, forms::kCorrection);
    connect(m_back, &QPushButton::clicked, this, &MainRacerScreen::goBack);
    setFrameClose(m_back);
    connect(m_send, &QPushButton::clicked, this, [this, &a] {
        // The rate-format screen and the screens after it read the table: what was typed goes first.
        if (storeTyped())
            a.open(forms::kRateFormat);
    });
    opens(m_usage, forms::kUsageText);
    connect(m_venue, &ClickableLabel::clicked, this, [this, &a] {
        if (!storeTyped() || !storeOpenedWindows())
            return;
        a.hide(forms::kMainRacer);
        a.showAgain(forms::kVenueMap);
    });

    // A move that the table refuses (the shown row cannot be stored) is told; the row stays as typed.
    connect(m_dataControl, &DataControl::firstClicked, this, [this] { arrowMoved(m_recordSet->moveFirst()); });
    connect(m_dataControl, &DataControl::previousClicked, this, [this] { arrowMoved(m_recordSet->movePrevious()); });
    connect(m_dataControl, &DataControl::lastClicked, this, [this] { arrowMoved(m_recordSet->moveLast()); });
    connect(m_dataControl, &DataControl::nextClicked, this, [this] { moveToNextRow(); });
    connect(qApp, &QApplication::focusChanged, this, &MainRacerScreen::updateFocusFrames);
}

void MainRacerScreen::setUp()
{
    repaint();
    m_frame3->show();
    App::focus(m_import);
    if (const std::optional<QString> caption = venueCaption(app().state.venueCode))
        m_venue->setText(*caption);
}

void MainRacerScreen::showCurrentRow()
{
    if (m_refreshing)
        return;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        const QString text = m_recordSet->displayText(racerFieldName(f));
        TextBox* box = m_boxes[size_t(f)];
        if (box->text() != text)
            box->setText(text);
    }
}

void MainRacerScreen::typedInto(int field, const QString& text)
{
    if (field == kTouban && leadingNumber(text) > kHighestTouban) {
        clearBox(field);
        return;
    }
    if (!m_recordSet->isPending())
        m_editTouban = m_recordSet->displayText(u"Touban");
    if (m_recordSet->setField(racerFieldName(field), text))
        m_typed[size_t(field)] = true;
}

void MainRacerScreen::clearBox(int field)
{
    m_boxes[size_t(field)]->clear();
    if (!m_recordSet->isPending())
        m_editTouban = m_recordSet->displayText(u"Touban");
    if (m_recordSet->setField(racerFieldName(field), QString()))
        m_typed[size_t(field)] = true;
}

bool MainRacerScreen::numberKey(int field, char16_t lowerBound, int code)
{
    if (code == kEscape && hasRefusedRow()) {
        abandonRefusedRow();
        return true;
    }
    if (code == u' ') {
        clearBox(field);
        return true;
    }
    if (code == 13) {
        sendTab(m_boxes[size_t(field)]);
        return true;
    }
    if (code < int(lowerBound) || code > int(u'9')) {
        app().platform().beep();
        return true;
    }
    return false;
}

void MainRacerScreen::sendTab(QWidget* from)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(from, &tab);
}

void MainRacerScreen::updateFocusFrames()
{
    // The frames follow the control that holds the focus within this screen, also while another
    // window is active above it.
    QWidget* focused = focusWidget();
    m_frame3->setVisible(focused == m_import);
    m_frame2->setVisible(focused == m_list);
    m_frame1->setVisible(focused == m_send || focused == m_add);
}

void MainRacerScreen::arrowMoved(bool moved)
{
    if (!moved && m_recordSet->isPending())
        refused();
}

void MainRacerScreen::refused(bool takenOnNotice)
{
    const FailureReason reason = tableFailureReason(*m_recordSet);
    if (reason == FailureReason::RowGone) {
        // Stored now, the typed values would land on another racer, or nowhere.
        m_rowRefused = false;
        m_recordSet->cancelUpdate();
        rereadKeepingRow(*m_recordSet);
        app().close(forms::kToubanTakenNotice);
        showNotice(kRowGone.arg(reasonText(reason)));
        m_said = Said::RowGone;
        app().platform().beep();
        return;
    }
    m_rowRefused = true;
    if (reason != FailureReason::Other) {
        // The file, not the row: the row stays pending to be stored once the file can be written.
        showNotice(kFileFault.arg(reasonText(reason)));
        m_said = Said::File;
        app().platform().beep();
        return;
    }
    const QString held = repeatedTouban(*m_recordSet);
    if (!held.isEmpty() && takenOnNotice && !app().screen(forms::kToubanTakenNotice)) {
        showNotice(kTaken.arg(held));
        m_said = Said::Value;
        app().platform().beep();
        return;
    }
    auto* notice = held.isEmpty() ? nullptr : qobject_cast<Notice*>(app().open(forms::kToubanTakenNotice));
    if (!notice) {
        showNotice(valueRefusalText());
        m_said = Said::Value;
        app().platform().beep();
        return;
    }
    showNotice({});
    notice->setClosesOnEscape(true);
    notice->setMessage(
        QStringLiteral("登番 %1 の選手はもう表にいます。\n[閉じる]か[Esc]で、この行を取り消します").arg(held));
}

// Names the first value of the row that the table cannot take, where the boxes show it.
QString MainRacerScreen::valueRefusalText() const
{
    if (m_recordSet->displayText(u"Touban").trimmed().isEmpty())
        return kNoTouban;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (f == kNamae)
            continue;
        const QString text = m_recordSet->displayText(racerFieldName(f));
        if (!isNumberText(text))
            return kNotANumber.arg(QString::fromUtf8(kFieldCaptions[size_t(f)]), text.trimmed());
    }
    return kValueRefused;
}

void MainRacerScreen::rowStateChanged()
{
    if (m_refreshing)
        return;
    if (m_said == Said::RowGone)
        showNotice({});
    if (m_recordSet->isPending())
        return;
    m_typed.fill(false);
    m_editTouban.clear();
    // The rows shown are still those read before the failed read, wherever the control moves.
    if (m_said != Said::Nothing && m_said != Said::NotRead)
        showNotice({});
    if (m_rowRefused) {
        m_rowRefused = false;
        app().close(forms::kToubanTakenNotice);
    }
}

void MainRacerScreen::showNotice(const QString& text)
{
    m_said = Said::Nothing;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

bool MainRacerScreen::hasRefusedRow() const
{
    return m_rowRefused && m_recordSet->isPending();
}

void MainRacerScreen::abandonRefusedRow()
{
    m_rowRefused = false;
    if (m_recordSet->isPending())
        m_recordSet->cancelUpdate(); // the boxes show the current row as stored
    app().close(forms::kToubanTakenNotice);
}

void MainRacerScreen::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (m_atWork)
        return;
    refreshFromTable();
    m_justOpened = false;
    // The notice of a refused number stays in front of MAIN while its row is pending; brought
    // back with MAIN it takes the keyboard again, as when it opened.
    Screen* notice = hasRefusedRow() ? app().screen(forms::kToubanTakenNotice) : nullptr;
    if (notice && std::exchange(m_takenNoticeDue, false))
        app().showAgain(forms::kToubanTakenNotice);
    else if (notice && notice->isVisible())
        notice->raise();
}

void MainRacerScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    if (!event->spontaneous() && hasRefusedRow() && app().screen(forms::kToubanTakenNotice))
        m_takenNoticeDue = true;
    refreshFromTable();
}

void MainRacerScreen::hideEvent(QHideEvent* event)
{
    Screen::hideEvent(event);
    m_justOpened = false;
    if (event->spontaneous() || app().hasEnded())
        return;
    // Hidden for the venue map, or closed: the notice of its row is not left over the map.
    if (app().screen(forms::kToubanTakenNotice))
        app().hide(forms::kToubanTakenNotice);
    // What it opened goes with it: a confirmation left open (or opened by a click queued while it
    // worked) would act on nothing, and the rest would lie buried under the map. What was typed
    // there is stored first, as its own close does; a row the table refuses keeps its window,
    // brought to the front saying why.
    for (const QString* window : kOpenedWindows) {
        if (!app().knows(*window) || !app().screen(*window))
            continue;
        if (app().storeTyped(*window))
            app().close(*window);
        else
            app().showAgain(*window);
    }
}

bool MainRacerScreen::storeOpenedWindows()
{
    for (const QString* window : kOpenedWindows) {
        if (app().knows(*window) && !app().storeTyped(*window)) {
            app().showAgain(*window);
            return false;
        }
    }
    return true;
}

void MainRacerScreen::refreshFromTable()
{
    if (!m_recordSet->isPending()) {
        // The boxes show the current row as held; when nothing has written to the file since the
        // rows were read, they show it as stored. A file that cannot be read is told, and the
        // rows read last stay shown.
        if (m_recordSet->position() >= 0 && m_recordSet->rowsMatchTheFile())
            return;
        // Shown and activated right after the open read the table: the table is not read twice
        // more, nor a lock waited for again.
        if (m_justOpened) {
            if (!m_recordSet->rowsRead())
                tellNotRead(tableFailureReason(*m_recordSet));
            return;
        }
        const FailureReason notRead = rereadKeepingRows(*m_recordSet);
        if (notRead != FailureReason::None)
            tellNotRead(notRead);
        return;
    }
    // A new row has nothing stored to show. An edited row is read again only while the file still
    // holds its racer; otherwise it stays as it is, and storing it tells that the row is gone.
    if (m_recordSet->mode() != RecordSet::Mode::Edit || m_editTouban.isEmpty())
        return;
    {
        RecordSet now;
        if (!now.open(m_recordSet->databasePath()))
            return;
        bool held = false;
        for (int row = 0; row < now.rowCount() && !held; ++row)
            held = now.displayTextAt(row, 0) == m_editTouban;
        if (!held)
            return;
    }
    std::array<QVariant, kRacerFieldCount> typed;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (m_typed[size_t(f)])
            typed[size_t(f)] = m_recordSet->field(racerFieldName(f));
    }
    const bool refusedBefore = m_rowRefused;
    m_refreshing = true;
    m_recordSet->cancelUpdate();
    const bool found = rereadKeepingRow(*m_recordSet) && m_recordSet->displayText(u"Touban") == m_editTouban;
    for (int f = 0; found && f < kRacerFieldCount; ++f) {
        if (m_typed[size_t(f)])
            m_recordSet->setField(racerFieldName(f), typed[size_t(f)]);
    }
    m_refreshing = false;
    if (!found) {
        rowStateChanged(); // the typed row could not be kept
    } else {
        m_rowRefused = refusedBefore;
    }
    showCurrentRow();
}

void MainRacerScreen::tellNotRead(FailureReason reason)
{
    const bool shown = m_recordSet->rowCount() > 0;
    const QString text = shown ? tableNotReadText(*m_recordSet, kNotReread, reason) + kShownAsRead
                               : tableNotReadText(*m_recordSet, kNoneShown, reason);
    // Told once: a read that fails again for the same reason leaves the notice as it is.
    if (m_said == Said::NotRead && m_notice->text() == text)
        return;
    showNotice(text);
    m_said = Said::NotRead;
    app().platform().beep();
}

bool MainRacerScreen::storeTyped()
{
    if (!m_recordSet->isPending())
        return true;
    // A new row that nothing was typed into (追加 alone) holds nothing to keep.
    if (m_recordSet->mode() == RecordSet::Mode::AddNew &&
        std::none_of(m_typed.begin(), m_typed.end(), [](bool typed) { return typed; })) {
        m_recordSet->cancelUpdate();
        return true;
    }
    if (m_recordSet->store())
        return true;
    refused(true);
    return false;
}

void MainRacerScreen::goBack()
{
    // What was typed is stored first, here and in the racer list; while it cannot be, MAIN stays
    // and the screen that holds the row says why.
    if (!storeTyped() || !storeOpenedWindows())
        return;
    app().open(forms::kVenueMap);
    app().close(forms::kMainRacer);
}

void MainRacerScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && hasRefusedRow()) {
        abandonRefusedRow();
        event->accept();
        return;
    }
    Screen::keyPressEvent(event);
}

bool MainRacerScreen::moveToNextRow()
{
    if (m_recordSet->moveNext())
        return true;
    if (m_recordSet->isPending()) {
        refused();
        return false;
    }
    // Past the end the last row becomes current again, so that the boxes keep showing a racer.
    if (m_recordSet->isEof() && m_recordSet->rowCount() > 0)
        m_recordSet->moveLast();
    return true;
}

void MainRacerScreen::commitRacerRow()
{
    if (moveToNextRow() || !app().screen(forms::kToubanTakenNotice))
        App::focus(m_boxes[kTouban]);
    else
        m_boxes[kTouban]->setFocus(); // the notice keeps the keyboard until it closes
}

void MainRacerScreen::racerListClosed()
{
    if (hasRefusedRow() && app().screen(forms::kToubanTakenNotice))
        m_takenNoticeDue = true;
    m_frame3->hide();
    App::focus(m_send);
}

void MainRacerScreen::addRacer()
{
    m_hint->show();
    App::focus(m_boxes[kTouban]);
    // A row being typed into that the table refuses stays, to be mended or dropped.
    if (!m_recordSet->moveLast() && m_recordSet->isPending()) {
        refused();
        return;
    }
    // The blank new row is refused by the table and stays open in the boxes for the user.
    m_recordSet->addNew();
    m_recordSet->store();
    App::focus(m_boxes[kTouban]);
}

void MainRacerScreen::importRaceCard()
{
    App::focus(m_send);
    ImportWindows windows(app());
    const ImportResult result = [&] {
        const QScopedValueRollback atWork(m_atWork, true);
        return ::importRaceCard(*m_recordSet, app().paths.raceCard(), app().state.venueCode, app().state.blockMarker,
                                &windows);
    }();
    switch (result) {
    case ImportResult::CardMissing:
        break;
    case ImportResult::NotHeld:
        app().open(forms::kNotHeld);
        break;
    case ImportResult::Imported:
        m_recordSet->moveLast();
        App::focus(m_list);
        break;
    }
    if (windows.unchanged)
        tellTableUnchanged(app(), *m_recordSet, TableStep::Import, *windows.unchanged);
}

void MainRacerScreen::sortRacers()
{
    QWidget* focused = focusWidget();
    bool sorted = false;
    {
        const QScopedValueRollback atWork(m_atWork, true);
        app().open(forms::kSortProgress);
        sorted = ::sortRacers(*m_recordSet);
        app().hide(forms::kSortProgress);
    }
    // The row in the boxes was refused: nothing was sorted, and the refusal is told on MAIN.
    const bool rowRefused = m_recordSet->isPending();
    if (rowRefused)
        refused();
    else
        m_recordSet->moveLast();
    App::focus(focused);
    if (!sorted && !rowRefused)
        tellTableUnchanged(app(), *m_recordSet, TableStep::Sort, tableFailureText(*m_recordSet));
}
