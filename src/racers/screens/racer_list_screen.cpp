#include "racers/screens/racer_list_screen.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/widgets.h"
#include "db/editable_record_set_model.h"
#include "racers/csv_file.h"
#include "racers/racer_table.h"
#include "racers/screens/arrow_data_control.h"
#include "racers/screens/racer_grid.h"
#include "racers/screens/racer_list_host.h"
#include "racers/table_read.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QColor kCellBackground{255, 255, 192};
constexpr int kToubanWidth = 1100;
constexpr int kNamaeWidth = 1500;

const QString kRowRefused = QStringLiteral("この行は保存できません。値を直すか、[Esc]で取り消してください");
const QString kPendingRefused = QStringLiteral("訂正中の行が保存できないため、[Ban10.csv]を作れません");
const QString kNotStored = QStringLiteral("。保存していません");
const QString kNotDeleted = QStringLiteral("。削除していません");

// Why the file refused a store or a delete, in the notice's words: the row's own fate, or the
// file's state.
QString fileRefusal(FailureReason reason)
{
    if (reason == FailureReason::RowGone)
        return reasonText(reason);
    return QStringLiteral("[Ban.mdb]：") + reasonText(reason == FailureReason::None ? FailureReason::Other : reason);
}

bool isWithin(const QWidget* w, const QWidget* ancestor)
{
    return w && (w == ancestor || ancestor->isAncestorOf(w));
}
} // namespace

RacerListScreen::RacerListScreen(App& app) : Screen(app, forms::kRacerList)
{
    setWindowTitle(QStringLiteral("選手データ"));
    placeWindow(60, 345, 11895, 8175);
    setBackground(this, colours::teal);
    m_recordSet.open(app.paths.database());

    auto* dataControl = new ArrowDataControl(this, m_recordSet, QStringLiteral("　登番"), 120, 120, 2175, 495);
    // Over the CSV text below the grid, the full width of the screen: it hides no row, and a reason
    // with the path of a file reads at the notice's own size.
    m_notice = makeLabel(this, QStringLiteral("lblNotice"), QString(), 120, 6120, 11175, 1335, colours::yellow,
                         colours::red, 12, Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setRoomToGrow(m_notice->geometry(), kNoticeSmallestPoints);
    m_notice->hide();
    auto* csvButton =
        makeButton(this, QStringLiteral("Command3"), QStringLiteral("[CSV]ファイル作成"), 8280, 120, 2895, 615);

    // The grid with its caption bar above the column headers.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("DBGrid1Frame"));
    placeTwips(frame, 120, 840, 11220, 5175);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    auto* caption = makeLabel(frame, QStringLiteral("DBGrid1Caption"), QStringLiteral("参加選手一覧表"), 0, 0, 11220,
                              300, colours::black, colours::lightGrey, 9, Qt::AlignCenter);
    frameLayout->addWidget(caption);
    m_grid = new RacerGridView(frame, m_recordSet);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setFont(jpFont(9, false));
    setColours(m_grid, colours::navy, kCellBackground);
    frameLayout->addWidget(m_grid, 1);
    dataControl->beforeMove = [this] { m_grid->commitOpenEditor(); };
    connect(dataControl, &ArrowDataControl::moved, this, [this](bool stored) {
        if (!stored)
            tellStoreRefused();
    });
    connect(m_grid, &RacerGridView::rowRefused, this, &RacerListScreen::tellStoreRefused);
    connect(m_grid, &RacerGridView::deleteRefused, this, [this] {
        const FailureReason reason = settleRefusedRow();
        showRefusal(fileRefusal(reason) + kNotDeleted);
    });
    // A refusal is over once the row is stored or its edits are dropped.
    connect(&m_recordSet, &RecordSet::currentChanged, this, [this] {
        if (m_refusalShown && !m_recordSet.isPending())
            showNotice({});
    });

    m_csvText = new QPlainTextEdit(this);
    m_csvText->setObjectName(QStringLiteral("Text1"));
    m_csvText->setFont(jpFont(9, false));
    m_csvText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_csvText->setTabChangesFocus(true);
    placeTwips(m_csvText, 120, 6120, 11175, 1335);
    makeLabel(this, QStringLiteral("Label1"),
              QStringLiteral(" 訂正は[BOX]をクリックして訂正した後[三角マーク]を前・後に移動する"), 120, 7560, 9015,
              375, colours::yellow, colours::darkOrange, 12);
    auto* close = makeButton(this, QStringLiteral("Command2"), QStringLiteral("閉じる(&C)"), 9240, 7560, 1335, 615);
    auto* end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 10680, 7560, 1215, 495);

    setTabOrder(m_grid, close);
    setTabOrder(close, end);
    setTabOrder(end, csvButton);
    setTabOrder(csvButton, m_csvText);

    connect(csvButton, &QPushButton::clicked, this, &RacerListScreen::makeCsvFile);
    connect(close, &QPushButton::clicked, this, &RacerListScreen::closeList);
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(close);
    // The grid's focus handler: entering the grid from outside sets the widths of its first two
    // columns; moving between its cells and their editors does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (isWithin(now, m_grid) && !isWithin(old, m_grid))
            applyColumnWidths();
    });
}

// The grid, its model and the data control use the record set, and the focus handler the grid.
RacerListScreen::~RacerListScreen()
{
    releaseControls();
}

void RacerListScreen::setUp()
{
    // The table was read as the screen was made, or when it last came back in front.
    if (!m_recordSet.rowsRead() && m_recordSet.rowCount() == 0)
        tellUnread(tableFailureReason(m_recordSet));
    if (!m_opened) {
        m_opened = true;
        App::focus(m_grid);
    }
}

void RacerListScreen::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    // A cell being edited, or a row not yet stored, stays as the user left it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_grid->hasOpenEditor())
        tellUnread(rereadKeepingRows(m_recordSet));
}

void RacerListScreen::tellUnread(FailureReason reason)
{
    if (reason == FailureReason::None) {
        if (m_unreadTold)
            showNotice({});
        return;
    }
    showNotice(tableUnreadText(m_recordSet, reason, QStringLiteral("[閉じる]で閉じて開き直してください")));
    m_unreadTold = true;
}

void RacerListScreen::applyColumnWidths()
{
    m_grid->setColumnWidth(0, twips(kToubanWidth));
    m_grid->setColumnWidth(1, twips(kNamaeWidth));
}

void RacerListScreen::showNotice(const QString& text)
{
    m_refusalShown = false;
    m_unreadTold = false;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    m_notice->raise(); // in front of the CSV text
}

void RacerListScreen::showRefusal(const QString& text)
{
    showNotice(text);
    m_refusalShown = true;
}

FailureReason RacerListScreen::settleRefusedRow()
{
    const FailureReason reason = tableFailureReason(m_recordSet);
    if (reason == FailureReason::RowGone) {
        m_recordSet.cancelUpdate();
        rereadKeepingRow(m_recordSet);
        return reason;
    }
    return reason == FailureReason::Other && m_recordSet.isPending() ? FailureReason::None : reason;
}

void RacerListScreen::tellStoreRefused()
{
    const FailureReason reason = settleRefusedRow();
    showRefusal(reason == FailureReason::None ? kRowRefused : fileRefusal(reason) + kNotStored);
}

void RacerListScreen::makeCsvFile()
{
    // Only a file that was written counts as made.
    if (buildCsvFile())
        app().state.csvMade = 1;
}

bool RacerListScreen::buildCsvFile()
{
    // A cell being edited counts as what the grid shows; the row it is in is stored first.
    m_grid->commitOpenEditor();
    m_csvFailure.clear();
    // A table that could not be read is not an empty one: the file keeps what it holds.
    if (!m_recordSet.rowsRead()) {
        const FailureReason reason = tableFailureReason(m_recordSet);
        showNotice(tableNotReadText(m_recordSet, QStringLiteral("[Ban10.csv]を作れませんでした"), reason));
        m_csvFailure = QStringLiteral("[Ban.mdb]：") + reasonText(reason);
        return false;
    }
    const int keep = m_grid->racerModel()->currentRow();
    m_recordSet.moveFirst();
    if (m_recordSet.isPending()) {
        const FailureReason reason = settleRefusedRow();
        showRefusal(reason == FailureReason::None
                        ? kPendingRefused
                        : kPendingRefused + QStringLiteral("（") + fileRefusal(reason) + QStringLiteral("）"));
        m_csvFailure = QStringLiteral("訂正中の行が保存できません");
        return false;
    }
    const EditableRecordSetModel* model = m_grid->racerModel();
    QList<QStringList> rows;
    while (!m_recordSet.isEof()) {
        QStringList cells;
        for (int column = 0; column < kRacerFieldCount; ++column)
            cells << model->data(model->index(m_recordSet.position(), column)).toString();
        rows << cells;
        m_recordSet.moveNext();
    }
    if (keep >= 0)
        m_grid->racerModel()->makeCurrent(keep);

    const QString text = buildCsvText(rows);
    m_csvText->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QString path = app().paths.csvFile();
    FailureReason reason = FailureReason::Other;
    switch (writeCsvFile(path, text, &reason)) {
    case WriteResult::Written:
        showNotice({});
        return true;
    case WriteResult::Unencodable: {
        const int row = firstUnencodableCsvRow(rows);
        const QString touban = row >= 0 ? trimCsvCell(rows[row].value(0)) : QString();
        showNotice(QStringLiteral("登番 %1 の名前に[Ban10.csv]に書けない文字があります。ファイルは作られていません")
                       .arg(touban));
        m_csvFailure = QStringLiteral("登番 %1 の名前に書けない文字があります").arg(touban);
        return false;
    }
    case WriteResult::Failed:
        break;
    }
    showNotice(
        QStringLiteral("[Ban10.csv]を書き込めませんでした（%1）：%2").arg(Paths::shown(path), reasonText(reason)));
    m_csvFailure = QStringLiteral("[Ban10.csv]：") + reasonText(reason);
    return false;
}

bool RacerListScreen::storeTyped()
{
    m_grid->commitOpenEditor();
    if (!m_recordSet.isPending() || m_recordSet.store())
        return true;
    tellStoreRefused();
    return false;
}

// Closing stores the row being edited; a row the table refuses keeps the list open.
void RacerListScreen::closeList()
{
    if (!storeTyped())
        return;
    app().close(objectName());
    if (auto* main = dynamic_cast<RacerListHost*>(app().screen(forms::kMainRacer)))
        main->racerListClosed();
}
