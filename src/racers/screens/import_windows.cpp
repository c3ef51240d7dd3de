/*
 * Builds the import's two progress windows and the notice that the race card lacks the chosen
 * venue. It also composes and opens the notice that the table stayed unchanged. The progress
 * windows share one class and differ only in form name, title, text and label place. Their setUp
 * paints at once, so the label shows before the caller's work goes on. tellTableUnchanged reads
 * the table again, keeping the old rows on failure, and makes the last row current before it opens
 * the notice with its message.
 */
#include "racers/screens/import_windows.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/notice.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"
#include "db/record_set.h"
#include "racers/table_read.h"

#include <QPushButton>

namespace {
constexpr Qt::WindowFlags kNoticeFlags = Qt::Tool | Qt::FramelessWindowHint;
}

ProgressWindow::ProgressWindow(App& app, const QString& formName, const QString& title, const QString& text,
                               const QRect& place, const QRect& label, double points)
    : Screen(app, formName, kNoticeFlags | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(title);
    // No frame close of its own: the work it shows closes it.
    placeWindow(place.x(), place.y(), place.width(), place.height());
    setBackground(this, colours::blue);
    makeLabel(this, QStringLiteral("Label3"), text, label.x(), label.y(), label.width(), label.height(),
              colours::yellow, colours::red, points, Qt::AlignCenter);
}

void ProgressWindow::setUp()
{
    paintNow();
}

ProgressWindow* makeImportProgressWindow(App& app)
{
    // Place and label are in twips. The sort window below shares the same place and differs in its
    // label's top and height.
    return new ProgressWindow(app, forms::kImportProgress, QStringLiteral("取りこみ"),
                              QStringLiteral("データ取り込み中"), QRect(3525, 3360, 6015, 3795),
                              QRect(960, 1680, 3975, 615), 24);
}

ProgressWindow* makeSortProgressWindow(App& app)
{
    return new ProgressWindow(app, forms::kSortProgress, QStringLiteral("Ｃｈａｎｇｅ"), QStringLiteral("並び替え中"),
                              QRect(3525, 3360, 6015, 3795), QRect(960, 1560, 3975, 735), 24);
}

NotHeldNotice::NotHeldNotice(App& app) : Screen(app, forms::kNotHeld, kNoticeFlags)
{
    setWindowTitle(QStringLiteral("開催"));
    placeWindow(3525, 3345, 6015, 3810);
    setBackground(this, colours::blue);
    m_venue = makeLabel(this, QStringLiteral("lblRaceBA"), QString(), 360, 360, 2535, 615, colours::yellow,
                        colours::red, 20.25, Qt::AlignCenter);
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("開催されていません"), 720, 1080, 4935, 615,
              colours::yellow, colours::red, 21.75, Qt::AlignCenter);
    makeLabel(this, QStringLiteral("Label1"),
              QStringLiteral(" [Ban.txt]ファイルに選定したレース場のデータが存在しません"), 720, 1920, 4935, 615,
              colours::yellow, colours::darkRed, 14.25);
    m_end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 4320, 3000, 1215, 495, 15.75);
    QPushButton* close =
        makeButton(this, QStringLiteral("Command2"), QStringLiteral("閉じる(&C)"), 2520, 3000, 1455, 495, 15.75);
    setTabOrder(m_end, close);
    connect(m_end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    // One click goes back to the venue map: the map is shown again, then this notice and MAIN are
    // closed.
    connect(close, &QPushButton::clicked, this, [this] {
        App& a = this->app();
        a.showAgain(forms::kVenueMap);
        a.close(forms::kNotHeld);
        a.close(forms::kMainRacer);
    });
    setFrameClose(close);
}

void NotHeldNotice::setUp()
{
    paintNow();
    // With no caption for the code, the venue label keeps the text it had.
    if (const std::optional<QString> caption = venueCaption(app().state.venueCode))
        m_venue->setText(*caption + QStringLiteral("は"));
    App::focus(m_end);
}

QString tableUnchangedMessage(TableStep step, FailureReason reason)
{
    return tableUnchangedMessage(step, reasonText(reason));
}

QString tableUnchangedMessage(TableStep step, const QString& why)
{
    // Any step that is neither Import nor Sort gets the text for deleting every row.
    const QString what = step == TableStep::Import ? QStringLiteral("番組表を取り込めませんでした。")
                         : step == TableStep::Sort ? QStringLiteral("並べ替えできませんでした。")
                                                   : QStringLiteral("全部削除できませんでした。");
    return what + QStringLiteral("選手の表は変わっていません。[Ban.mdb]：") + why;
}

void tellTableUnchanged(App& app, RecordSet& recordSet, TableStep step, const QString& why)
{
    // The rows last read stay shown when the file cannot be read now: a refusal is never shown
    // as an empty table.
    rereadKeepingRows(recordSet);
    recordSet.moveLast();
    // Where the opened form is no Notice, it opens without this message.
    if (auto* notice = qobject_cast<Notice*>(app.open(forms::kTableUnchangedNotice)))
        notice->setMessage(tableUnchangedMessage(step, why));
}
