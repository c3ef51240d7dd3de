/*
 * Shows the ability table to be written to the ability file, the card table built from the racer
 * record set, and that record set itself. Boxes copy values from the card table into the ability
 * table before sending. Setting up focuses the upper grid. Its handler reads the file into the
 * state's file buffer and ability table, then focuses the lower grid, whose handler builds the
 * card table and focuses the racer grid. Sending writes the ability table and opens the save
 * screen, while read or write failures open the ability-file notice. Coming back in front rereads
 * the racers and rebuilds the lower table, leaving the upper one untouched.
 */
#include "transfer/screens/transfer_preview_screen.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"
#include "db/record_set_model.h"
#include "racers/racer_table.h"
#include "racers/table_read.h"
#include "transfer/ability_file.h"
#include "transfer/ability_text.h"
#include "transfer/adjustments.h"
#include "transfer/card_table.h"
#include "transfer/screens/text_grid.h"
#include "transfer/screens/transfer_notice.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// U+3000 is the ideographic space; runs of it pad the notice text between its sentences.
const QString kSentText = QStringLiteral("データは[Velmira] プログラム側に送られました。") + QString(8, QChar(0x3000)) +
                          QStringLiteral("当日の番組に存在しない選手のデータは更新されないので注意！！！") +
                          QString(6, QChar(0x3000));

const QString kNotSentText = QStringLiteral("[Nouriyoku.Text]に書き込めませんでした。データは[Velmira]"
                                            "側に送られていません。ファイルを使っているプログラムを閉じてから、"
                                            "もう一度送ってください。");
// %1 takes whyNotRead and %2 takes mendFirst, both worked out from the file's path and the reason
// the read reported.
const QString kNotReadText = QStringLiteral("[Nouriyoku.Text]を読み込めませんでした：%1。上の表はファイルの"
                                            "データではありません。%2、上の表をクリックすると読み直します。");
const QString kBoatNotReadText = QStringLiteral("[Nouriyoku.Text]を読み込めなかったので、ボート勝率は更新"
                                                "していません：%1。%2、もう一度[二日目以後は]をクリックしてください。");
const QString kBoatNotWrittenText = QStringLiteral("[Nouriyoku.Text]に書き込めませんでした。ボート勝率は更新"
                                                   "されていません。");

// In the place of the racer grid, which then holds no racer.
const QString kRacersNotReadText = QStringLiteral("左下の表を作れませんでした。データは写せず、送れません");

// Why the ability file could not be read, and what mends it before the step that reads it again
// (a folder or another thing that is no plain file stands in its place, another program holds it,
// it may not be read).
QString whyNotRead(const QString& path, FailureReason reason)
{
    // Something that exists at the path but is not a plain file is named as such, whatever reason
    // was reported; otherwise the reason's own text is used.
    const QFileInfo info(path);
    return info.exists() && !info.isFile() ? QStringLiteral("ファイルではありません") : reasonText(reason);
}
QString mendFirst(const QString& path, FailureReason reason)
{
    // The same check comes first here, so the advice always matches the cause named by whyNotRead.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("同じ名前のファイルでないものを取り除いてから");
    switch (reason) {
    case FailureReason::InUse:
        return QStringLiteral("ファイルを使っているプログラムを閉じてから");
    case FailureReason::NoPermission:
        return QStringLiteral("ファイルを読めるようにしてから");
    // Every other reason, Other and None among them, gets the general advice to mend the file.
    default:
        return QStringLiteral("ファイルを直してから");
    }
}

// Column 0 heads the row labels; the six others head the value columns 1 to 6 that showTable
// fills.
const char* const kHeadings[7] = {" ", "登番", "現勝率", "近勝率", "当地率", "ボート", "総合力"};

void setUpTableGrid(TextGrid* grid)
{
    // Drawing is held off while every row and column is sized. The grid gets kAbilityRows table
    // rows under the heading row and six value columns beside the label column.
    grid->setUpdatesEnabled(false);
    grid->setGridSize(kAbilityRows + 1, 7);
    for (int column = 0; column < 7; ++column)
        grid->setColumnWidthTwips(column, 900);
    for (int row = 0; row <= kAbilityRows; ++row)
        grid->setRowHeightTwips(row, 300);
    // The label column received 900 twips in the loop above and is narrowed here through the
    // vertical header's width.
    grid->setColumnWidthTwips(0, 500);
    grid->setUpdatesEnabled(true);
    // Alignment is set before any text, so every heading and cell item it creates is centred; the
    // row labels in column 0 keep their default alignment.
    for (int column = 1; column < 7; ++column)
        grid->setColumnAlignment(column, Qt::AlignCenter);
    for (int column = 0; column < 7; ++column)
        grid->setCellText(0, column, QString::fromUtf8(kHeadings[column]));
    // Each row label is its number after two spaces; row 7, for example, shows "  7".
    for (int row = 1; row <= kAbilityRows; ++row)
        grid->setCellText(row, 0, QStringLiteral("  ") + QString::number(row));
    grid->viewport()->update();
}

// A horizontal rule three pixels thick.
void makeRule(QWidget* parent, const QString& name, int left, int right, int top, const QColor& colour)
{
    // The rectangle is placed with a height of 45 twips and then cut to 3 pixels, keeping its
    // position and width.
    QLabel* rule = makeRectangle(parent, name, left, top, right - left, 45, colour);
    rule->resize(rule->width(), 3);
}

} // namespace

TransferPreviewScreen::TransferPreviewScreen(App& app) : Screen(app, forms::kTransferPreview)
{
    setWindowTitle(QStringLiteral("選手データ1"));
    placeWindow(90, 345, 11880, 8175);
    setBackground(this, colours::teal);
    m_racers.open(app.paths.database());

    using namespace colours;
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    makeLabel(this, "Label11", QStringLiteral("プログラムに送るデータ"), 120, 120, 3975, 495, yellow, brown, 18,
              Qt::AlignCenter);
    m_upper = new TextGrid(this);
    m_upper->setObjectName("GridList");
    placeTwips(m_upper, 120, 720, 6375, 3030);
    makeLabel(this, "Label12", QStringLiteral("番組表から作ったデータ"), 120, 3840, 3855, 495, yellow, brown, 18,
              Qt::AlignCenter);
    auto* plainCopy = makeClickableLabel(this, "Label9", QStringLiteral("データ・下から上"), 4080, 3840, 2415, 375, red,
                                         yellow, 15.75, topLeft);
    m_lower = new TextGrid(this);
    m_lower->setObjectName("GridList2");
    placeTwips(m_lower, 120, 4440, 6375, 3030);
    // The notice that the racers could not be read stands over the racer grid, which then holds no
    // row, and the boxes beside it, which then change nothing: it hides no row of the tables, and
    // the path in it has the width to be read.
    m_notice = makeLabel(this, "lblNotice", QString(), 6600, 120, 5220, 4575, yellow, red, 12, Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setRoomToGrow(m_notice->geometry(), kNoticeSmallestPoints);
    m_notice->hide();
    makeLabel(this, "Label1", QStringLiteral("上の表ではデータの変更はできません"), 120, 7560, 5895, 375, yellow,
              darkRed, 15.75, Qt::AlignCenter);
    m_venue = makeLabel(this, "lblRaceBA", QString(), 4320, 120, 2055, 495, blue, green, 18, Qt::AlignCenter);

    m_racerGrid = new RecordGrid(this);
    m_racerGrid->setObjectName("DBGrid11");
    placeTwips(m_racerGrid, 6600, 120, 2850, 4575);
    // The model goes with the grid, before the record set it reads.
    m_racerModel = new RecordSetModel(m_racers, m_racerGrid);
    m_racerGrid->setModel(m_racerModel);
    m_racerGrid->setFont(jpFont(14.25));
    m_racerGrid->horizontalHeader()->setFont(jpFont(12));
    setColours(m_racerGrid, black, lightYellow);

    makeLabel(this, "Label13", QStringLiteral("②左上の表のデータがＯＫなら下のＢＯＸをクリックして下さい"), 6600, 4800,
              2895, 855, yellow, maroon);
    auto* sendBox = makeClickableLabel(
        this, "Label14", QStringLiteral("データを[Velmira]　プログラムに送ります（上書きされますので注意して下さい）"),
        6600, 5760, 3135, 2295, yellow, darkRed, 15.75, topLeft);
    m_sendBox = sendBox;
    // The sent notice takes the send box's place and is shown only after a successful send;
    // showSendBox swaps the two back.
    m_sentNotice = makeLabel(this, "Label16", kSentText, 6600, 5760, 3015, 2295, yellow, red, 15.75);
    m_sentNotice->hide();

    makeLabel(this, "Label4", QStringLiteral("①変更するデータを下のどちらかを選んでください"), 9600, 120, 2175, 855,
              yellow, brown);
    makeLabel(this, "Label10", QStringLiteral("青い[ＢＯＸ]を　　クリック"), 9600, 1080, 1815, 615, yellow, brown);
    makeRule(this, "Line2", 9600, 11640, 1800, red);
    auto* takeAll =
        makeClickableLabel(this, "Label2", QStringLiteral("表示された全て"), 9600, 1920, 2055, 735, yellow, blue, 18);
    makeRule(this, "Line1", 9600, 11640, 2760, darkRed);
    auto* current =
        makeClickableLabel(this, "Label5", QStringLiteral("現勝率"), 10080, 2880, 1575, 375, yellow, blue, 15.75);
    auto* recent =
        makeClickableLabel(this, "Label6", QStringLiteral("近勝率"), 10080, 3360, 1575, 375, yellow, blue, 15.75);
    auto* venue =
        makeClickableLabel(this, "Label7", QStringLiteral("当地勝率"), 10080, 3840, 1575, 375, yellow, blue, 15.75);
    auto* currentIntoRecentBox =
        makeClickableLabel(this, "Label15", QStringLiteral("[現]を[近]へ"), 9840, 4320, 1815, 375, yellow, blue, 15.75);
    makeRule(this, "Line3", 9600, 11640, 4800, red);
    auto* boatUpdate =
        makeClickableLabel(this, "Label3", QStringLiteral("二日目以後は"), 9840, 4920, 1815, 375, navy, orange, 14.25);
    auto* boat =
        makeClickableLabel(this, "Label8", QStringLiteral("ボート勝率"), 10080, 5400, 1575, 375, red, navy, 15.75);
    auto* boat35 = makeClickableLabel(this, "Label19", QStringLiteral("ボート勝率３５％"), 9960, 5880, 1815, 255, red,
                                      navy, 12, topLeft);
    m_backFrame = makeRectangle(this, "Label17", 10080, 6720, 1695, 735, red);
    m_backFrame->hide();
    auto* back = makeButton(this, "Command2", QStringLiteral("戻る(&R)"), 10200, 6840, 1455, 495, 15.75);
    auto* end = makeButton(this, "Command1", QStringLiteral("END(&X)"), 10320, 7560, 1335, 495, 15.75);
    setColours(end, black, lightGrey);

    // Tabbing into the lower grid or the racer grid runs its focus handler just as the chain does,
    // so tabbing into the lower grid rebuilds the card table.
    setTabOrder(m_upper, end);
    setTabOrder(end, m_lower);
    setTabOrder(m_lower, m_racerGrid);
    setTabOrder(m_racerGrid, back);

    // These three handlers form the chain. Reading the file focuses the lower grid, and building
    // the card table focuses the racer grid. The racer grid's handler only sets its first two
    // column widths.
    connect(m_upper, &TextGrid::gotFocus, this, &TransferPreviewScreen::loadAbilityFile);
    connect(m_lower, &TextGrid::gotFocus, this, &TransferPreviewScreen::buildCardTable);
    connect(m_racerGrid, &RecordGrid::gotFocus, this, [this] {
        m_racerGrid->setColumnWidth(0, twips(900));
        m_racerGrid->setColumnWidth(1, twips(1460));
    });
    // Sending and the boat update both stop when the racers were not read; racersRead then shows
    // the notice.
    connect(sendBox, &ClickableLabel::clicked, this, [this] {
        if (racersRead())
            sendAbilityFile();
    });
    connect(boatUpdate, &ClickableLabel::clicked, this, [this] {
        if (racersRead())
            updateBoatInFile();
    });

    // The adjustments reach the state through s when a box is clicked, so they work on the tables
    // as they stand at that moment.
    ProjectState& s = app.state;
    addAdjustment(takeAll, true, [&s] { takeAllFromCard(s.abilityTable, s.cardTable, s.rateFormat); });
    // Each box copies one ability column from the card table into the ability table. The capture
    // column = column holds the index itself, since a structured binding cannot be captured by
    // name before C++20.
    const std::pair<ClickableLabel*, int> columnBoxes[] = {{current, ability::CurrentRate},
                                                           {recent, ability::RecentRate},
                                                           {venue, ability::VenueRate},
                                                           {boat, ability::BoatRate}};
    for (const auto& [box, column] : columnBoxes)
        addAdjustment(box, true,
                      [&s, column = column] { takeColumnFromCard(s.abilityTable, s.cardTable, column, s.rateFormat); });
    addAdjustment(boat35, true, [&s] { setBoatRate35(s.abilityTable, s.cardTable, s.rateFormat); });
    // Only the plain copy leaves the send box and the sent notice as they are.
    addAdjustment(plainCopy, false, [&s] { copyCardPlain(s.abilityTable, s.cardTable); });
    // Unlike the other boxes, this one can be refused. The send box is shown first; when
    // currentIntoRecent returns false, the refusal notice opens and the upper grid is not redrawn.
    connect(currentIntoRecentBox, &ClickableLabel::clicked, this, [this, &s] {
        if (!racersRead())
            return;
        showSendBox();
        if (!currentIntoRecent(s.abilityTable, s.cardTable, s.rateFormat)) {
            this->app().open(forms::kRefusalNotice);
            return;
        }
        showAbilityTable();
    });

    connect(back, &QPushButton::clicked, this, &TransferPreviewScreen::goBack);
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(back);
}

// The racer grid and its model use the record set.
TransferPreviewScreen::~TransferPreviewScreen()
{
    // m_racers is a member, so it is destroyed right after this body. That happens before the
    // Screen base deletes the child grid and model that read it, so they are dealt with here
    // first.
    releaseControls();
}

// Back to the main racer screen, opened afresh. What was typed there and not yet stored is stored
// first; when that is refused the main screen, which has said why, is shown again as it is, so
// that nothing typed is lost.
void TransferPreviewScreen::goBack()
{
    App& a = app();
    if (a.storeTyped(forms::kMainRacer)) {
        a.close(forms::kMainRacer);
        a.open(forms::kMainRacer);
    } else {
        a.showAgain(forms::kMainRacer);
    }
    // This screen is closed last, by its own form name, once the main racer screen is open or
    // shown again.
    a.close(objectName());
}

void TransferPreviewScreen::addAdjustment(ClickableLabel* box, bool showsSendBox, std::function<void()> adjust)
{
    // adjust is moved into the lambda, which keeps it for the life of the connection. The racers
    // check comes first so nothing is copied from an unread table; then come the send box, the
    // change and the redraw of the upper grid.
    connect(box, &ClickableLabel::clicked, this, [this, showsSendBox, adjust = std::move(adjust)] {
        if (!racersRead())
            return;
        if (showsSendBox)
            showSendBox();
        adjust();
        showAbilityTable();
    });
}

void TransferPreviewScreen::setUp()
{
    update();
    // A venue code with no caption leaves the venue label empty.
    m_venue->setText(venueCaption(app().state.venueCode).value_or(QString()));
    // The focus goes to the upper grid, the first in the tab order, which starts the chain.
    App::focus(m_upper);
}

void TransferPreviewScreen::showTable(TextGrid* grid, const AbilityRows& table)
{
    // Only the value cells are written: rows 1 to kAbilityRows and columns 1 to 6, taken from the
    // table at the same indices. The headings and labels set by setUpTableGrid stay, and the
    // table's row and column 0 are never shown.
    for (int row = 1; row <= kAbilityRows; ++row)
        for (int column = 1; column <= 6; ++column)
            grid->setCellText(row, column, abilityCellText(table[size_t(row)][size_t(column)]));
}

void TransferPreviewScreen::showAbilityTable()
{
    showTable(m_upper, app().state.abilityTable);
}

void TransferPreviewScreen::showSendBox()
{
    m_sendBox->show();
    m_sentNotice->hide();
}

void TransferPreviewScreen::loadAbilityFile()
{
    ProjectState& s = app().state;
    // The grid is reset first, so headings and sizes are in place before the values.
    setUpTableGrid(m_upper);
    FailureReason reason = FailureReason::Other;
    // The read fills the file buffer, which is then copied whole into the ability table even when
    // the read failed. The notice then says the upper table is not the file's data.
    const AbilityFileResult read = readAbilityFile(app().paths.abilityFile(), s.fileBuffer, &reason);
    s.abilityTable = s.fileBuffer;
    showAbilityTable();
    // Told once the chain has run, so that the notice stands in front of this screen.
    if (read != AbilityFileResult::Done)
        QTimer::singleShot(0, this, [this, reason] {
            const QString path = app().paths.abilityFile();
            tellFileProblem(kNotReadText.arg(whyNotRead(path, reason), mendFirst(path, reason)));
        });
    // Focusing the lower grid runs buildCardTable next.
    App::focus(m_lower);
}

void TransferPreviewScreen::buildCardTable()
{
    ProjectState& s = app().state;
    setUpTableGrid(m_lower);
    ::buildCardTable(m_racers, s.rateFormat, s.cardTable);
    showTable(m_lower, s.cardTable);
    // This flag lets rereadRacers rebuild the lower table only after it has been built once here.
    m_cardTableShown = true;
    // The result is not needed here; the call shows or hides the notice for the rows just read.
    racersRead();
    // Focusing the racer grid ends the chain by setting its column widths.
    App::focus(m_racerGrid);
}

void TransferPreviewScreen::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    // Only becoming the active window rereads; losing activation does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        rereadRacers();
}

// A racer corrected on another screen shows here as stored. The racer grid keeps its current
// cell on the same racer (else at its place) and its scroll; the lower table is built again from
// the rows read, as its focus handler would, without moving the focus. The upper table is left as
// it is, so adjustments not yet sent stay.
void TransferPreviewScreen::rereadRacers()
{
    const QModelIndex at = m_racerGrid->currentIndex();
    // The racer's touban, taken from column 0's display text, is kept so the current cell can
    // follow that racer after the reread.
    const QString touban = at.isValid() ? m_racers.displayTextAt(at.row(), 0) : QString();
    const int across = m_racerGrid->horizontalScrollBar()->value();
    const int down = m_racerGrid->verticalScrollBar()->value();
    rereadKeepingRow(m_racers);
    // Example: the current cell is on row 5, and after the reread that racer is on row 2, so row 2
    // is chosen. If the racer is gone and only 4 rows remain, the place is clamped to row 3. An
    // empty touban skips the search and keeps the clamped place.
    if (at.isValid() && m_racers.rowCount() > 0) {
        int row = qMin(at.row(), m_racers.rowCount() - 1);
        for (int r = 0; !touban.isEmpty() && r < m_racers.rowCount(); ++r) {
            if (m_racers.displayTextAt(r, 0) == touban) {
                row = r;
                break;
            }
        }
        m_racerGrid->setCurrentIndex(m_racerModel->index(row, at.column()));
    }
    // The layout is redone before the scroll values are set back, so the bars' ranges fit the rows
    // just read.
    m_racerGrid->doItemsLayout();
    m_racerGrid->horizontalScrollBar()->setValue(across);
    m_racerGrid->verticalScrollBar()->setValue(down);

    if (m_cardTableShown) {
        ProjectState& s = app().state;
        // Unlike buildCardTable, this fills the card table and redraws the lower grid without
        // resetting the grid or moving the focus.
        fillCardTable(m_racers, s.rateFormat, s.cardTable);
        showTable(m_lower, s.cardTable);
        racersRead();
    }
}

bool TransferPreviewScreen::racersRead()
{
    // A successful read hides any earlier notice, so the notice stands only while the last read
    // failed.
    if (m_racers.rowsRead()) {
        m_notice->hide();
        return true;
    }
    const FailureReason reason = tableFailureReason(m_racers);
    // The notice joins the not-read text for the table, a full stop, and a try-again hint suited
    // to the reason.
    m_notice->setText(tableNotReadText(m_racers, kRacersNotReadText, reason) + QStringLiteral("。") +
                      tryAgainText(reason, QStringLiteral("左下の表をクリックしてください")));
    m_notice->show();
    // raise puts the notice above the racer grid, which was created after it and starts at the
    // same place.
    m_notice->raise();
    return false;
}

void TransferPreviewScreen::sendAbilityFile()
{
    // The beep and the back frame come before the write; if the write fails, the frame is hidden
    // again.
    app().platform().beep();
    m_backFrame->show();
    FailureReason reason = FailureReason::Other;
    if (writeAbilityFile(app().paths.abilityFile(), app().state.abilityTable, &reason) != AbilityFileResult::Done) {
        // Nothing was sent: the old file stays and the screen as it was, ready for another try.
        m_backFrame->hide();
        tellFileProblem(kNotSentText, reason);
        return;
    }
    // On success, the send box gives way to the sent notice.
    m_sendBox->hide();
    m_sentNotice->show();
    // The save screen's set-up closes this screen; nothing of it may run after this.
    app().open(forms::kSave);
}

void TransferPreviewScreen::updateBoatInFile()
{
    FailureReason reason = FailureReason::Other;
    // The result tells a failed read from a failed write. A failed read gets the path-based cause
    // and advice, a failed write the fixed text with the reason appended, and Done shows nothing.
    switch (::updateBoatInFile(app().paths.abilityFile(), m_racers, app().state.fileBuffer, &reason)) {
    case AbilityFileResult::Done:
        break;
    case AbilityFileResult::NotRead:
        tellFileProblem(kBoatNotReadText.arg(whyNotRead(app().paths.abilityFile(), reason),
                                             mendFirst(app().paths.abilityFile(), reason)));
        break;
    case AbilityFileResult::NotWritten:
        tellFileProblem(kBoatNotWrittenText, reason);
        break;
    }
}

void TransferPreviewScreen::tellFileProblem(const QString& message, FailureReason reason)
{
    // When reasonText gives an empty text, the message stands alone; otherwise the reason follows
    // in full-width parentheses.
    const QString why = reasonText(reason);
    // The notice is opened first and its message set afterwards. If the opened form is not a
    // Notice, qobject_cast gives null and no message is set.
    if (auto* notice = qobject_cast<Notice*>(app().open(forms::kAbilityFileNotice)))
        notice->setMessage(why.isEmpty() ? message : message + QStringLiteral("（") + why + QStringLiteral("）"));
}
