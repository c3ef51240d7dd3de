#include "archive/screens/save_screen.h"

#include "app/app.h"
#include "archive/day_names.h"
#include "archive/save_day.h"
#include "common/screens/csv_builder.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextOption>

namespace {
// The example of a name of one's own: a meeting's title and its third day.
const QString kExampleMeeting = QStringLiteral("新春杯");
// A name that cannot name a day folder, and the way on.
const QString kNameRefused = QStringLiteral("この名前は使えません。別の名前を入れてください");
} // namespace

SaveScreen::SaveScreen(App& app) : Screen(app, forms::kSave)
{
    setWindowTitle(QStringLiteral("Hozon"));
    placeWindow(15, 345, 7095, 8175);
    setBackground(this, colours::blue);

    using namespace colours;
    const Qt::Alignment centred = Qt::AlignCenter;
    makeLabel(this, "Label4", QStringLiteral("データは[Velmira]側に送られました"), 360, 120, 5175, 495, yellow,
              darkOrange, 14.25, centred);
    makeLabel(this, "Label5",
              QStringLiteral("データを保存する場合は、保存するファイル名を下の①・②から選んで下さい。"
                             "（どちらかの[BOX]をクリックして下さい。）"),
              360, 720, 5895, 975, navy, yellow);
    auto* one = makeClickableLabel(this, "Label6", QStringLiteral("①"), 480, 2160, 495, 495, navy, orange, 24,
                                   Qt::AlignLeft | Qt::AlignVCenter);
    m_today = makeClickableLabel(this, "lbl1", QString(), 1440, 2160, 3495, 495, navy, lightOrange, 18);
    auto* two = makeClickableLabel(this, "Label7", QStringLiteral("②"), 480, 2880, 495, 495, navy, orange, 24,
                                   Qt::AlignLeft | Qt::AlignVCenter);
    m_tomorrow = makeClickableLabel(this, "lbl2", QString(), 1440, 2880, 3495, 495, navy, lightOrange, 18);
    makeLabel(this, "Label1", QStringLiteral("訂正"), 240, 3600, 1095, 495, navy, green, 15.75, centred);

    m_name = new MultiLineBox(this);
    m_name->setObjectName("Text1");
    m_name->setFont(jpFont(18));
    m_name->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    m_name->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_name->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColours(m_name, navy, orange);
    placeTwips(m_name, 1440, 3600, 5415, 495);

    makeLabel(this, "Label8", QStringLiteral("上で訂正もできます"), 1440, 4200, 3015, 375, yellow, darkOrange, 14.25,
              centred);
    auto* example = makeLabel(this, "Label2", QStringLiteral("例えば[") + kExampleMeeting + QStringLiteral("３日目]等"),
                              1440, 4680, 3135, 375, yellow, darkOrange, 14.25, centred);
    example->setWordWrap(false); // one line, as high as the label
    m_venue = makeLabel(this, "lblRaceBA", QString(), 240, 5400, 1935, 495, blue, green, 18, centred);
    m_saveBox = makeClickableLabel(this, "lblHozon",
                                   QStringLiteral("    保存します  [CSV]ファイルを未作成の場合はここで作成します"), 960,
                                   6120, 2175, 1215, blue, orange, 14.25, Qt::AlignLeft | Qt::AlignTop);
    m_saved = makeLabel(this, "lblHozon2", QStringLiteral("保存しました"), 1200, 6000, 1935, 1095, yellow, red, 14.25,
                        centred);
    // Shown in the save box's place when a save was refused, with the way on. The day was left
    // as it was, so a click on it or a new name brings the save box back.
    m_failed = makeClickableLabel(this, "lblHozon3", QString(), 240, 6000, 2820, 1935, yellow, red, 10.5, centred);
    auto* notSaving =
        makeClickableLabel(this, "Label3", QStringLiteral("保存しません"), 3360, 6120, 1815, 855, yellow, green);
    auto* close = makeButton(this, "Command2", QStringLiteral("閉じる(&C)"), 3120, 7440, 1455, 495);
    auto* end = makeButton(this, "Command1", QStringLiteral("END(&X)"), 4920, 7440, 1215, 495, 15.75);
    m_saved->hide();
    m_failed->hide();

    setTabOrder(m_name, close);
    setTabOrder(close, end);

    connect(one, &ClickableLabel::clicked, this, [this] { m_name->setText(m_today->text()); });
    connect(m_today, &ClickableLabel::clicked, this, [this] { m_name->setText(m_today->text()); });
    connect(two, &ClickableLabel::clicked, this, [this] { m_name->setText(m_tomorrow->text()); });
    connect(m_tomorrow, &ClickableLabel::clicked, this, [this] { m_name->setText(m_tomorrow->text()); });
    connect(m_name, &MultiLineBox::textChangedByUser, this, [this] { this->app().state.dayName = m_name->text(); });
    connect(m_name, &QPlainTextEdit::textChanged, this, &SaveScreen::offerSaveAgain);
    connect(m_failed, &ClickableLabel::clicked, this, &SaveScreen::offerSaveAgain);
    connect(m_saveBox, &ClickableLabel::clicked, this, &SaveScreen::saveDay);
    connect(notSaving, &ClickableLabel::clicked, this, &SaveScreen::leaveWithoutSaving);
    connect(close, &QPushButton::clicked, this, &SaveScreen::leaveWithoutSaving);
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(close);
}

void SaveScreen::setUp()
{
    repaint();
    // What was typed on MAIN is stored first; when that is refused MAIN has told why and stays
    // open, so that nothing typed is lost.
    if (app().storeTyped(forms::kMainRacer))
        app().close(forms::kMainRacer);
    app().close(forms::kTransferPreview);
    if (const auto caption = venueCaption(app().state.venueCode))
        m_venue->setText(*caption);
    App::focus(m_name);

    ProjectState& state = app().state;
    const DayNames names = dayNamesFor(app().platform().today());
    state.todayDayName = names.today;
    state.tomorrowDayName = names.tomorrow;
    m_today->setText(names.today);
    m_tomorrow->setText(names.tomorrow);
    m_name->setText(names.today);
    state.dayName = names.today;

    m_saveBox->show();
    m_saved->hide();
    m_failed->hide();
}

void SaveScreen::saveDay()
{
    // The pauses below let the screen's events run; a second click meanwhile starts no second save.
    if (m_saving)
        return;
    m_saving = true;
    App& app = this->app();
    Platform& platform = app.platform();
    QPointer<SaveScreen> self(this);
    platform.beep();

    // Ban10.csv is built again at every save, also after the list's CSV button: the table may
    // have changed since, and for the same table the file is the same byte for byte.
    bool csvBuilt = false;
    QString csvFailure;
    {
        QPointer<Screen> list = app.open(forms::kRacerList);
        platform.letEventsRun();
        if (auto* builder = dynamic_cast<CsvBuilder*>(list.data())) {
            csvBuilt = builder->buildCsvFile();
            if (!csvBuilt)
                csvFailure = builder->csvFailure();
        }
        app.close(forms::kRacerList);
    }
    if (!self)
        return;

    app.state.dayName = m_name->text();
    // A day is saved whole or not at all: without its CSV the day folder is not touched.
    if (!csvBuilt) {
        QStringList reasons{QStringLiteral("[CSV]ファイルを作れません")};
        if (!csvFailure.isEmpty())
            reasons << csvFailure;
        showFailure(reasons);
        return;
    }
    const SaveDayResult result =
        ::saveDay(app.paths, app.state.venueCode, app.state.dayName, [&platform] { platform.letEventsRun(); });
    if (!self)
        return;
    if (result.ok()) {
        m_saveBox->hide();
        m_saved->show();
        m_saving = false;
    } else {
        // The way on: a name that cannot be used needs another, a save that is not yet taken back
        // a new start; anything else may be tried again.
        showFailure(failureLines(result, app.paths),
                    !result.nameRefused && !result.notTakenBack && result.blocker != SaveDayResult::Blocker::Pending);
    }
}

void SaveScreen::showFailure(const QStringList& reasons, bool again)
{
    QStringList lines = QStringList{QStringLiteral("保存できませんでした")} + reasons;
    if (again)
        lines << QStringLiteral("ここをクリックすると、もう一度保存できます");
    m_saveBox->hide();
    m_failed->setText(lines.join(u'\n'));
    m_failed->show();
    m_saving = false;
}

void SaveScreen::offerSaveAgain()
{
    // Only after a refusal: a day that was saved needs the screen to be opened again.
    if (!m_failed->isVisible() || m_saving)
        return;
    m_failed->hide();
    m_saveBox->show();
}

QStringList SaveScreen::failureLines(const SaveDayResult& result, const Paths& paths)
{
    QStringList lines;
    if (result.noVenue)
        lines << QStringLiteral("会場のフォルダがありません");
    else if (result.nameRefused)
        lines << kNameRefused;
    else if (result.folderMissing)
        lines << QStringLiteral("フォルダを作れません") +
                     (result.folderReason == FailureReason::None
                          ? QString()
                          : QStringLiteral("（") + reasonText(result.folderReason) + QStringLiteral("）"));
    // Paths inside the data root as from there: short enough for the notice, and what the usage
    // text names.
    const QDir root(paths.root());
    const auto shown = [&root](const QString& path) { return QDir::toNativeSeparators(root.relativeFilePath(path)); };
    if (!result.refusedFolder.isEmpty())
        lines << QStringLiteral("[%1]はリンクで、その先が[ZiZeziZedo]の中のフォルダではありません")
                     .arg(shown(result.refusedFolder));
    switch (result.blocker) {
    case SaveDayResult::Blocker::None:
        break;
    case SaveDayResult::Blocker::Foreign:
        lines << QStringLiteral("[%1]に別の物があるため、何も変えていません（移すか消してください）")
                     .arg(shown(result.blockingEntry));
        break;
    case SaveDayResult::Blocker::SetAside:
        lines << QStringLiteral("[%1]は[%2]の記録が残したファイルなので、何も変えていません")
                     .arg(shown(result.blockingEntry), result.blockingRecord);
        break;
    case SaveDayResult::Blocker::Stuck:
        lines << QStringLiteral("[%1]を消せません（%2）")
                     .arg(shown(result.blockingEntry), reasonText(result.blockingReason));
        break;
    case SaveDayResult::Blocker::Pending:
        lines << QStringLiteral("前の保存の記録[%1]が残っているため、何も変えていません。"
                                "プログラムを起動し直すと片付けます")
                     .arg(shown(result.blockingEntry));
        break;
    }
    if (!result.failedFiles.isEmpty()) {
        lines << QStringLiteral("未保存：") + result.failedFiles.join(QStringLiteral("・"));
        // The reasons, each once, in the order the files met them.
        QStringList reasons;
        for (FailureReason reason : result.failedReasons) {
            const QString text = reasonText(reason);
            if (!text.isEmpty() && !reasons.contains(text))
                reasons << text;
        }
        if (!reasons.isEmpty())
            lines << reasons.join(QStringLiteral("・"));
    }
    if (result.notTakenBack)
        lines << QStringLiteral("この保存を、まだ取り消せていません") +
                     (result.undoReason == FailureReason::None
                          ? QString()
                          : QStringLiteral("（") + reasonText(result.undoReason) + QStringLiteral("）")) +
                     QStringLiteral("。プログラムを起動し直すと、もう一度取り消します");
    return lines;
}

void SaveScreen::leaveWithoutSaving()
{
    App& app = this->app();
    app.close(objectName());
    app.close(forms::kTransferPreview);
    app.open(forms::kTransferPreview);
}
