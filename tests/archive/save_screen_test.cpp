#include "app/app.h"
#include "archive/day_mark.h"
#include "archive/screens/register_archive.h"
#include "archive_support.h"
#include "common/screens/csv_builder.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "racers/screens/register_racers.h"
#include "support/notice_room.h"
#include "support/test_support.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {
// Two CSV rows the fake builder writes verbatim; saved copies of Ban10.csv are compared byte for
// byte against this value.
const QByteArray kCsv = "4001,A,52,6.45\r\n4002,B,50,5.10\r\n";

// The preview screen's send: writes the ability file, then opens the save screen.
void send(App& app)
{
    // The ability file goes to the path the App itself resolves, so the later save finds it there;
    // a fixed size of one repeated byte gives a known content to compare after copying.
    QFile f(app.paths.abilityFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(448 * 20, '\x07'));
    f.close();
    // Form12 is opened only after the file exists, as the preview's send does; opening an already
    // open Form12 runs its set-up again, which reopeningShowsTheSaveBoxAgain and the re-sends in
    // later tests rely on.
    app.open("Form12");
}

// The racer list: its builder writes a known Ban10.csv.
class FakeRacerList : public Screen, public CsvBuilder {
public:
    // Static because the App builds the screen through its factory, so the test cannot hold the
    // instance; builds counts every build across instances.
    static inline int builds = 0;
    // Lets a test make the next builds fail without replacing the registered screen.
    static inline bool succeeds = true;
    explicit FakeRacerList(App& app) : Screen(app, "DispList") { placeWindow(0, 0, 3000, 2000); }
    bool buildCsvFile() override
    {
        ++builds;
        // A failing build returns before touching any file, so the live Ban10.csv keeps its bytes,
        // as failedCsvLeavesTheDayAsItWas checks.
        if (!succeeds)
            return false;
        QFile f(app().paths.csvFile());
        // Succeeds only when the file opens and every byte of kCsv is written.
        return f.open(QIODevice::WriteOnly) && f.write(kCsv) == kCsv.size();
    }
    // Empty on success; on failure this is the reason the save screen places under its own
    // heading, and that test compares the whole notice text.
    QString csvFailure() const override { return succeeds ? QString() : QStringLiteral("[Ban10.csv]：作れません"); }
};

// The members are declared in this order so platform and root are built before app, which is
// constructed from the root's path and the platform.
struct Fixture {
    TestPlatform platform;
    TempRoot root;
    App app{root.path(), platform};
    Fixture()
    {
        registerArchiveScreens(app);
        registerStandIns(app, {"Form2", "DispList11"});
        // DispList resolves to the fake; tests that call registerRacerDialogs afterwards get the
        // real racer list instead, as their comments say.
        app.registerScreen("DispList", [](App& a) { return new FakeRacerList(a); });
        // The static flags outlive each test function in the one test process, so they are reset
        // in every fixture.
        FakeRacerList::builds = 0;
        FakeRacerList::succeeds = true;
        // The venue code drives the venue label and the venue folder the tests expect.
        app.state.venueCode = "01";
        root.installDatabase();
        // A single racer row, so the copied database and the real CSV build both have known
        // content.
        execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae, WT) VALUES (4001, 'A', 52)");
        // The venue folder exists before any save; missingVenueFolderIsShownAsFailed removes it to
        // reach the failure path.
        QDir().mkpath(root.file(kVenue));
    }
    // The road to the save screen: MAIN and the preview screen are open, the preview sends.
    Screen* sendAndOpen()
    {
        // MAIN and the preview are opened first so the save screen's set-up can be seen closing
        // them.
        app.open("Form2");
        app.open("DispList11");
        send(app);
        Screen* s = app.screen("Form12");
        // Waiting for activation lets focus checks such as Text1 holding focus pass; a timeout
        // only warns and leaves the verdict to the test's own assertions.
        if (s && !QTest::qWaitForWindowActive(s))
            qWarning("the save screen did not become active");
        return s;
    }
};

// MAIN: records whether what was typed on it was stored while it was still open, and answers
// as a refused or an accepted store.
class TypingMain : public Screen {
public:
    // Counts storeTyped calls; static because the App creates this screen through its factory.
    static inline int stores = 0;
    // Holds what the last store saw, read by the test after the set-up has run.
    static inline bool openAtStore = false;
    // The answer the next store gives: false acts as a refused store.
    static inline bool accepts = true;
    explicit TypingMain(App& app) : Screen(app, "Form2") { placeWindow(0, 0, 3000, 2000); }
    bool storeTyped() override
    {
        ++stores;
        // True only if the App still maps Form2 to this very instance and it is shown, which
        // proves the store ran before the set-up closed MAIN.
        openAtStore = app().screen("Form2") == this && isVisible();
        return accepts;
    }
};

// The names and bytes of the files in a folder.
QHash<QString, QByteArray> folderFiles(const QString& folder)
{
    // Maps each entry name to its bytes, so two snapshots of a day folder compare equal only when
    // names and contents all match.
    QHash<QString, QByteArray> files;
    for (const QString& name : folderEntries(folder))
        files.insert(name, fileContent(folder + u'/' + name));
    return files;
}

// The closing line of failure notices that can be retried by clicking the notice.
const QString kTryAgain = QStringLiteral("ここをクリックすると、もう一度保存できます");

void typeName(Screen* s, const QString& name)
{
    // Select-all and Delete empty the box first, so the typed name replaces the old one; an empty
    // name leaves the box empty.
    auto* box = control<QPlainTextEdit>(s, "Text1");
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Typed a key a character, as a keyboard or an input method delivers them.
    for (QChar c : name)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

class SaveScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a date plus the names expected for that day and the next; rows cover leap and
    // common years, month end, and year end where the two-digit year wraps, for example 1999-12-31
    // giving 99.12.31 and then 00.01.01.
    void setUpNamesTheDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("tomorrow");
        QTest::newRow("2000-01-11") << QDate(2000, 1, 11) << "レース00.01.11"
                                    << "レース00.01.12";
        QTest::newRow("before a leap day") << QDate(2000, 2, 28) << "レース00.02.28"
                                           << "レース00.02.29";
        QTest::newRow("leap day") << QDate(2000, 2, 29) << "レース00.02.29"
                                  << "レース00.03.01";
        QTest::newRow("no leap day") << QDate(2001, 2, 28) << "レース01.02.28"
                                     << "レース01.03.01";
        QTest::newRow("year end") << QDate(2000, 12, 31) << "レース00.12.31"
                                  << "レース01.01.01";
        QTest::newRow("century end") << QDate(1999, 12, 31) << "レース99.12.31"
                                     << "レース00.01.01";
        QTest::newRow("month end") << QDate(2024, 9, 30) << "レース24.09.30"
                                   << "レース24.10.01";
    }
    void setUpNamesTheDay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, today);
        QFETCH(QString, tomorrow);
        Fixture f;
        // The date must be set before sendAndOpen because the set-up reads it from the platform.
        f.platform.date = date;
        Screen* s = f.sendAndOpen();
        QVERIFY(s);
        QCOMPARE(control<QLabel>(s, "lbl1")->text(), today);
        QCOMPARE(control<QLabel>(s, "lbl2")->text(), tomorrow);
        QCOMPARE(control<QPlainTextEdit>(s, "Text1")->toPlainText(), today);
        QCOMPARE(f.app.state.dayName, today);
        QCOMPARE(f.app.state.todayDayName, today);
        QCOMPARE(f.app.state.tomorrowDayName, tomorrow);
        // The day name has a fixed length: a three-character prefix plus yy.mm.dd, 3 + 8 = 11.
        QCOMPARE(today.size(), 11);
    }

    void setUpClosesMainAndPreview()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        // Both MAIN and the preview are gone once the save screen is set up.
        QVERIFY(!f.app.screen("Form2"));
        QVERIFY(!f.app.screen("DispList11"));
        QCOMPARE(s->windowTitle(), QStringLiteral("Hozon"));
        QCOMPARE(control<QLabel>(s, "lblRaceBA")->text(), QStringLiteral("桐生(01)"));
        // The name box has the keyboard focus, so typing goes straight into the day name.
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(s, "Text1"));
        // A fresh screen shows the save box and hides the saved label.
        QVERIFY(control<QLabel>(s, "lblHozon")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        QCOMPARE(backgroundOf(control<QWidget>(s, "Text1")), colours::orange);
        QCOMPARE(control<QLabel>(s, "Label2")->text(), QStringLiteral("例えば[新春杯３日目]等"));
    }

    // What was typed on MAIN is stored before the set-up closes it; a refused store keeps MAIN
    // open (it has told why), and the rest of the set-up goes on.
    void setUpStoresWhatWasTypedOnMain_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("stored") << true;
        QTest::newRow("refused") << false;
    }
    void setUpStoresWhatWasTypedOnMain()
    {
        QFETCH(bool, accepts);
        Fixture f;
        f.app.registerScreen("Form2", [](App& a) { return new TypingMain(a); });
        TypingMain::stores = 0;
        TypingMain::openAtStore = false;
        TypingMain::accepts = accepts;
        Screen* s = f.sendAndOpen();
        QVERIFY(s);
        QCOMPARE(TypingMain::stores, 1);
        QVERIFY(TypingMain::openAtStore);
        // MAIN is closed exactly when its store was accepted; a refused store leaves it open and
        // visible.
        QCOMPARE(f.app.screen("Form2") == nullptr, accepts);
        if (!accepts)
            QVERIFY(f.app.screen("Form2")->isVisible());
        // Even with MAIN kept open, the preview is closed and the rest of the set-up still runs.
        QVERIFY(!f.app.screen("DispList11"));
        QCOMPARE(control<QLabel>(s, "lblRaceBA")->text(), QStringLiteral("桐生(01)"));
        QCOMPARE(control<QPlainTextEdit>(s, "Text1")->toPlainText(), QStringLiteral("レース00.01.11"));
        QVERIFY(control<QLabel>(s, "lblHozon")->isVisible());
    }

    // Every edit of Text1 is written to app.state.dayName at once; Label7 and lbl2 put tomorrow's
    // name in the box, Label6 and lbl1 put today's.
    void theNameBoxKeepsTheDayName()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        auto* box = control<QPlainTextEdit>(s, "Text1");
        typeName(s, QStringLiteral("記念"));
        QCOMPARE(f.app.state.dayName, QStringLiteral("記念"));
        QTest::keyClick(box, Qt::Key_Return);
        // Return is kept as a newline in the name rather than taken as a submit.
        QCOMPARE(f.app.state.dayName, QStringLiteral("記念\n"));
        click(control<QWidget>(s, "Label7"));
        // Clicking a label also rewrites the box, not only the state.
        QCOMPARE(box->toPlainText(), QStringLiteral("レース00.01.12"));
        QCOMPARE(f.app.state.dayName, QStringLiteral("レース00.01.12"));
        click(control<QWidget>(s, "lbl1"));
        QCOMPARE(f.app.state.dayName, QStringLiteral("レース00.01.11"));
        typeName(s, QStringLiteral("x"));
        click(control<QWidget>(s, "Label6"));
        // Label6 replaces the typed "x" with today's name.
        QCOMPARE(f.app.state.dayName, QStringLiteral("レース00.01.11"));
        click(control<QWidget>(s, "lbl2"));
        QCOMPARE(f.app.state.dayName, QStringLiteral("レース00.01.12"));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        // An emptied box leaves an empty day name.
        QCOMPARE(f.app.state.dayName, QString());
    }

    void saveFromASendToSaved()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        QVERIFY(s);
        click(control<QWidget>(s, "lblHozon"));
        // A successful save hides the save box and shows the saved label; the failure label stays
        // hidden.
        QVERIFY(!control<QLabel>(s, "lblHozon")->isVisible());
        auto* saved = control<QLabel>(s, "lblHozon2");
        QVERIFY(saved->isVisible());
        QCOMPARE(saved->text(), QStringLiteral("保存しました"));
        QVERIFY(!control<QLabel>(s, "lblHozon3")->isVisible());

        const QString day = kVenue + QStringLiteral("/レース00.01.11/");
        // The day folder is named after the day name and holds the three copied files plus
        // Hozon.sum.
        QCOMPARE(folderEntries(f.root.file(day)), QStringList({"Ban.mdb", "Ban10.csv", "Hozon.sum", "Nouriyoku.Text"}));
        for (const char* name : {"Ban.mdb", "Ban10.csv", "Nouriyoku.Text"})
            QCOMPARE(fileContent(f.root.file(day + name)), fileContent(f.root.file(name)));
        QCOMPARE(f.root.read(day + "Ban10.csv"), kCsv);
        QCOMPARE(f.root.read(day + "Nouriyoku.Text"), QByteArray(448 * 20, '\x07'));
        // The copied database still opens and holds the fixture's row.
        QCOMPARE(queryRows(f.root.file(day + "Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"4001|A"});

        // One build, and the list is closed afterwards; csvMade stays 0 because the save builds
        // the CSV without counting as the list's button.
        QCOMPARE(FakeRacerList::builds, 1);
        QVERIFY(!f.app.screen("DispList"));
        QCOMPARE(f.app.state.csvMade, 0);
        // One beep for the one completed save.
        QCOMPARE(f.platform.beeps, 1);
        QVERIFY(f.platform.eventRuns >= 5); // after the list opens, before the folder, before each copy
    }

    // The save builds Ban10.csv through the real racer list, as its CSV button would, and leaves
    // CsvMade alone.
    void saveBuildsTheCsvThroughTheRacerList()
    {
        Fixture f;
        // The real racer list replaces the fake, so Ban10.csv comes from the table itself.
        registerRacerDialogs(f.app);
        QVERIFY(execSql(f.root.file("Ban.mdb"),
                        "INSERT INTO Sensyu (Touban, Namae, Gen, Boat) VALUES (4002, 'B', 6.45, 38.5)"));
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "lblHozon"));
        settle();
        // The real list's format: quoted names, empty fields for absent columns, and a trailing
        // blank line; racer 4001 has only a weight, racer 4002 has no weight.
        const QByteArray csv = "4001,\"A\",52,,,,,,,,\r\n4002,\"B\",,6.45,,,,,,,38.5\r\n\r\n";
        QCOMPARE(f.root.read("Ban10.csv"), csv);
        QCOMPARE(f.root.read(kVenue + QStringLiteral("/レース00.01.11/Ban10.csv")), csv);
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
        QVERIFY(!f.app.screen("DispList"));
        QCOMPARE(f.app.state.csvMade, 0);
    }

    // After the list's CSV button the table may have changed: the save builds the file again, so
    // that the day's Ban10.csv is always of the table it saves, and closes the list it found open.
    void csvMadeStillBuildsTheCsvAgain()
    {
        Fixture f;
        // csvMade is set to 1 and a stale Ban10.csv is written, as if the list's CSV button had
        // already run.
        f.app.state.csvMade = 1;
        QVERIFY(f.root.write("Ban10.csv", "from the button\r\n"));
        Screen* s = f.sendAndOpen();
        f.app.open("DispList");
        click(control<QWidget>(s, "lblHozon"));
        // The save still builds once, and the day gets the freshly built kCsv rather than the
        // stale file.
        QCOMPARE(FakeRacerList::builds, 1);
        QVERIFY(!f.app.screen("DispList"));
        QCOMPARE(f.root.read(kVenue + QStringLiteral("/レース00.01.11/Ban10.csv")), kCsv);
        // The save leaves csvMade as it found it, here 1.
        QCOMPARE(f.app.state.csvMade, 1);
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
    }

    void openListIsClosedByTheSave()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        // The list is already open when the save starts; the save uses it and closes it.
        f.app.open("DispList");
        click(control<QWidget>(s, "lblHozon"));
        QCOMPARE(FakeRacerList::builds, 1);
        QVERIFY(!f.app.screen("DispList"));
    }

    void emptyNameSavesIntoTheVenueFolder()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        // An empty name gives an empty day name, so there is no day folder level.
        typeName(s, QString());
        QCOMPARE(f.app.state.dayName, QString());
        click(control<QWidget>(s, "lblHozon"));
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
        // With no day folder, the copies land directly in the venue folder.
        for (const char* name : {"Ban.mdb", "Ban10.csv", "Nouriyoku.Text"})
            QCOMPARE(fileContent(f.root.file(kVenue + u'/' + name)), fileContent(f.root.file(name)));
    }

    void refusedNameIsShownAsFailed_data()
    {
        QTest::addColumn<QString>("name");
        // Each name holds a path separator or is a dot name, so it could lead outside the venue
        // folder.
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("parent") << "..";
        QTest::newRow("current") << ".";
        QTest::newRow("out of the venue") << "../../..";
    }
    void refusedNameIsShownAsFailed()
    {
        QFETCH(QString, name);
        Fixture f;
        Screen* s = f.sendAndOpen();
        typeName(s, name);
        click(control<QWidget>(s, "lblHozon"));
        QVERIFY(!control<QLabel>(s, "lblHozon")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        auto* failed = control<QLabel>(s, "lblHozon3");
        QVERIFY(failed->isVisible());
        QVERIFY(failed->text().startsWith(QStringLiteral("保存できませんでした")));
        QVERIFY(failed->text().contains(QStringLiteral("この名前は使えません")));
        QCOMPARE(backgroundOf(failed), colours::red);
        // No folder is made in the venue for a refused name.
        QVERIFY(folderEntries(f.root.file(kVenue)).isEmpty());
        // The folder above the venue holds only the venue, so nothing escaped upward either.
        QCOMPARE(folderEntries(f.root.file("ZiZeziZedo")), QStringList{"Kiryu(01)"});
        // The data root keeps exactly its three files; no other file is left behind there.
        QCOMPARE(QDir(f.root.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"Ban.mdb", "Ban10.csv", "Nouriyoku.Text"}));
    }

    // A save that stops on one file saves none: the day folder it made is gone again.
    void failedCopiesAreShownAndNothingIsSaved()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        // Removed after the set-up, so the screen opens normally and only the copy of
        // Nouriyoku.Text fails.
        QVERIFY(QFile::remove(f.app.paths.abilityFile())); // gone between the send and the save
        click(control<QWidget>(s, "lblHozon"));
        auto* failed = control<QLabel>(s, "lblHozon3");
        QVERIFY(failed->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        QCOMPARE(failed->text(),
                 QStringLiteral("保存できませんでした\n未保存：Nouriyoku.Text\nファイルがありません\n") + kTryAgain);
        // The day folder the save had made is removed, leaving the venue empty.
        QCOMPARE(folderEntries(f.root.file(kVenue)), QStringList());
    }

    // When the CSV cannot be made the save stops before the day folder is touched: a new day is
    // not made, a saved day keeps its files byte for byte. Once the CSV can be made, the save
    // box is there again and saves the whole day.
    void failedCsvLeavesTheDayAsItWas_data()
    {
        QTest::addColumn<bool>("overASavedDay");
        QTest::addColumn<bool>("realList");
        QTest::addColumn<QString>("why");
        const QString fake = QStringLiteral("[Ban10.csv]：作れません");
        QTest::newRow("the builder fails, a new day") << false << false << fake;
        QTest::newRow("the builder fails, over a saved day") << true << false << fake;
        QTest::newRow("a name the CSV cannot hold, over a saved day")
            << true << true << QStringLiteral("登番 4001 の名前に書けない文字があります");
    }
    void failedCsvLeavesTheDayAsItWas()
    {
        QFETCH(bool, overASavedDay);
        QFETCH(bool, realList);
        Fixture f;
        // Only the real list refuses the name set further down; the fake fails through its
        // succeeds flag.
        if (realList)
            registerRacerDialogs(f.app);
        const QString day = f.root.file(kVenue + QStringLiteral("/レース00.01.11"));
        Screen* s = f.sendAndOpen();
        if (overASavedDay) {
            click(control<QWidget>(s, "lblHozon"));
            settle();
            QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
            // The next send, with a changed table and ability file.
            QVERIFY(f.root.write("Nouriyoku.Text", QByteArray(448 * 20, '\x08')));
            f.app.open("Form12");
        }
        const QHash<QString, QByteArray> before = folderFiles(day);
        // The snapshot is empty exactly when no day was saved before.
        QCOMPARE(before.isEmpty(), !overASavedDay);
        const QByteArray liveCsv = f.root.read("Ban10.csv");
        if (realList)
            QVERIFY(execSql(f.root.file("Ban.mdb"), "UPDATE Sensyu SET Namae = 'A😀', WT = 53"));
        else
            QVERIFY(execSql(f.root.file("Ban.mdb"), "UPDATE Sensyu SET WT = 53"));
        // The fake ignores the table, so this flag is what makes its build fail.
        FakeRacerList::succeeds = false;

        click(control<QWidget>(s, "lblHozon"));
        settle();
        auto* failed = control<QLabel>(s, "lblHozon3");
        QVERIFY(failed->isVisible());
        QFETCH(QString, why);
        QCOMPARE(failed->text(),
                 QStringLiteral("保存できませんでした\n[CSV]ファイルを作れません\n") + why + u'\n' + kTryAgain);
        // The reason has the room to be read at the notice's own size.
        const QString room = noticeRoomFault(qobject_cast<FitLabel*>(failed), 10.5);
        QVERIFY2(room.isEmpty(), qPrintable(room));
        QVERIFY(!control<QLabel>(s, "lblHozon")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        // The day folder is unchanged byte for byte, and the live Ban10.csv keeps its earlier
        // bytes.
        QCOMPARE(folderFiles(day), before);
        // A new day was never made; a saved day still exists.
        QCOMPARE(f.root.exists(kVenue + QStringLiteral("/レース00.01.11")), overASavedDay);
        QCOMPARE(f.root.read("Ban10.csv"), liveCsv);
        QVERIFY(!f.app.screen("DispList"));

        // Mended, and tried again from the notice.
        FakeRacerList::succeeds = true;
        if (realList)
            QVERIFY(execSql(f.root.file("Ban.mdb"), "UPDATE Sensyu SET Namae = 'A'"));
        // Clicking the notice hides it and brings back the save box.
        click(failed);
        QVERIFY(!failed->isVisible());
        QVERIFY(control<QLabel>(s, "lblHozon")->isVisible());
        click(control<QWidget>(s, "lblHozon"));
        settle();
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
        // The retried save holds the changed weight, which queryRows reports as 53.0.
        QCOMPARE(queryRows(day + "/Ban.mdb", "SELECT Touban, WT FROM Sensyu"), QStringList{"4001|53.0"});
        // The day's mark agrees with the files now in the folder.
        QCOMPARE(checkDayMark(day), MarkCheck::Matches);
    }

    // A name that cannot name a folder is refused with the way on; a new name, typed or taken
    // from ① or ②, brings the save box back, and it saves under that name.
    void refusedNameCanBeTriedAgain_data()
    {
        QTest::addColumn<QString>("newName"); // empty: ① is clicked
        QTest::addColumn<QString>("folder");
        // A middle dot is no separator, so this name is accepted as a folder name.
        QTest::newRow("typed") << "x・y"
                               << "x・y";
        QTest::newRow("①") << ""
                           << "レース00.01.11";
    }
    void refusedNameCanBeTriedAgain()
    {
        QFETCH(QString, newName);
        QFETCH(QString, folder);
        Fixture f;
        Screen* s = f.sendAndOpen();
        typeName(s, QStringLiteral("x/y"));
        click(control<QWidget>(s, "lblHozon"));
        auto* failed = control<QLabel>(s, "lblHozon3");
        QVERIFY(failed->isVisible());
        QCOMPARE(failed->text(),
                 QStringLiteral("保存できませんでした\nこの名前は使えません。別の名前を入れてください"));
        QVERIFY(!control<QLabel>(s, "lblHozon")->isVisible());
        QVERIFY(folderEntries(f.root.file(kVenue)).isEmpty());

        // An empty newName means clicking Label6, which puts today's name back in the box.
        if (newName.isEmpty())
            click(control<QWidget>(s, "Label6"));
        else
            typeName(s, newName);
        // Any new name, typed or taken from a label, hides the notice and shows the save box
        // again.
        QVERIFY(!failed->isVisible());
        QVERIFY(control<QLabel>(s, "lblHozon")->isVisible());
        click(control<QWidget>(s, "lblHozon"));
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
        QVERIFY(!failed->isVisible());
        QCOMPARE(folderEntries(f.root.file(kVenue)), QStringList{folder});
        // One beep for the refusal and one for the save.
        QCOMPARE(f.platform.beeps, 2);
    }

    // The same name tried again from the notice is refused again, told once more.
    void refusedNameTriedAgainIsRefusedAgain()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        typeName(s, QStringLiteral("x/y"));
        click(control<QWidget>(s, "lblHozon"));
        auto* failed = control<QLabel>(s, "lblHozon3");
        // Clicking the notice brings back the save box even though the name is still the same.
        click(failed);
        QVERIFY(control<QLabel>(s, "lblHozon")->isVisible());
        click(control<QWidget>(s, "lblHozon"));
        QVERIFY(failed->isVisible());
        QVERIFY(failed->text().endsWith(QStringLiteral("別の名前を入れてください")));
        // Each refusal beeps, so two refusals give two beeps, and nothing is created.
        QCOMPARE(f.platform.beeps, 2);
        QVERIFY(folderEntries(f.root.file(kVenue)).isEmpty());
    }

    // After a save the screen says so until it is opened again; a new name does not offer a
    // second save.
    void savedDayOffersNoSecondSave()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "lblHozon"));
        // Neither typing nor clicking lbl2 after a save brings the save box back.
        typeName(s, QStringLiteral("別の日"));
        click(control<QWidget>(s, "lbl2"));
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon3")->isVisible());
    }

    void missingVenueFolderIsShownAsFailed()
    {
        Fixture f;
        // With the venue folder gone, the save cannot make its folder.
        QVERIFY(QDir(f.root.file(kVenue)).removeRecursively());
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "lblHozon"));
        QVERIFY(control<QLabel>(s, "lblHozon3")->text().contains(QStringLiteral("フォルダを作れません")));
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        // The failed save does not create the venue folder either.
        QVERIFY(!f.root.exists(kVenue));
    }

    void reopeningShowsTheSaveBoxAgain()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "lblHozon"));
        // The next day's date, set before reopening, shows that the set-up reads the date again.
        f.platform.date = QDate(2000, 1, 12);
        // Opening again returns the same screen and resets it to the unsaved state.
        QCOMPARE(f.app.open("Form12"), s);
        QVERIFY(control<QLabel>(s, "lblHozon")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        QCOMPARE(control<QLabel>(s, "lbl1")->text(), QStringLiteral("レース00.01.12"));
    }

    void leavingReopensThePreview_data()
    {
        // Command2 and Label3 both leave the save screen the same way.
        QTest::addColumn<QString>("control");
        QTest::newRow("閉じる") << "Command2";
        QTest::newRow("保存しません") << "Label3";
    }
    void leavingReopensThePreview()
    {
        QFETCH(QString, control);
        Fixture f;
        Screen* s = f.sendAndOpen();
        // screenClosed carries the closed screen's name as its first argument.
        QSignalSpy closed(&f.app, &App::screenClosed);
        click(::control<QWidget>(s, control));
        QVERIFY(!f.app.screen("Form12"));
        QCOMPARE(closed.value(0).value(0).toString(), QStringLiteral("Form12"));
        auto* preview = standIn(f.app, "DispList11");
        QVERIFY(preview);
        QCOMPARE(preview->setUps, 1);
        QVERIFY(!f.app.screen("Form2"));
        // MAIN is not reopened, and leaving saves nothing.
        QVERIFY(!f.root.exists(kVenue + QStringLiteral("/レース00.01.11")));
    }

    void endEndsTheProgram()
    {
        Fixture f;
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "Command1"));
        QVERIFY(f.app.hasEnded());
        // Command1 ends the App and calls the platform's end exactly once.
        QCOMPARE(f.platform.endCalls, 1);
    }

    // A save that its recovery could not take back is refused before the day is touched, and the
    // notice names what stopped it, at a size that can be read.
    void refusalsNameWhatStoppedTheSave_data()
    {
        // Each row builds one obstacle that the save must detect before changing anything.
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("told");
        QTest::newRow("the day folder a link to the data root")
            << "day link"
            << QStringLiteral("[ZiZeziZedo/Kiryu(01)/レース00.01.11]はリンクで、その先が[ZiZeziZedo]の中のフォルダ"
                              "ではありません\n") +
                   kTryAgain;
        QTest::newRow("a folder at Nouriyoku.Text-replaced")
            << "folder"
            << QStringLiteral("[ZiZeziZedo/Kiryu(01)/レース00.01.11/Nouriyoku.Text-replaced]に別の物があるため、"
                              "何も変えていません（移すか消してください）\n") +
                   kTryAgain;
        QTest::newRow("the record of a save not yet taken back")
            << "record"
            << QStringLiteral("前の保存の記録[Hozon.rec]が残っているため、何も変えていません。"
                              "プログラムを起動し直すと片付けます");
    }
    void refusalsNameWhatStoppedTheSave()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, told);
        Fixture f;
        const QString day = f.root.file(kVenue + QStringLiteral("/レース00.01.11"));
        Screen* s = f.sendAndOpen();
        if (obstacle == "day link") {
            // Ban10.csv is written in advance so the root matches what a build would leave; the
            // day path is then made a link to the data root itself.
            QVERIFY(f.root.write("Ban10.csv", kCsv)); // as the save's build writes it
            QVERIFY(QFile::link(f.root.path(), day));
        } else {
            // The other obstacles need a saved day: one save, then a new send, then the obstacle
            // inside that day or a record left in the root that names it.
            click(control<QWidget>(s, "lblHozon"));
            QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
            send(f.app);
            if (obstacle == "folder")
                QVERIFY(QDir().mkdir(day + "/Nouriyoku.Text-replaced"));
            else
                QVERIFY(f.root.write("Hozon.rec", "folder=" + day.toUtf8() + "\nmade=0\n"));
        }
        // The linked day would list the data root itself, so no day snapshot is taken for it.
        const QHash<QString, QByteArray> dayBefore =
            obstacle == "day link" ? QHash<QString, QByteArray>() : folderFiles(day);
        const QByteArray database = f.root.read("Ban.mdb");
        const QByteArray ability = f.root.read("Nouriyoku.Text");
        const QStringList rootBefore = folderEntries(f.root.path());

        click(control<QWidget>(s, "lblHozon"));
        settle();
        auto* failed = control<QLabel>(s, "lblHozon3");
        QVERIFY(failed->isVisible());
        QVERIFY(!control<QLabel>(s, "lblHozon2")->isVisible());
        QCOMPARE(failed->text(), QStringLiteral("保存できませんでした\n") + told);
        const QString room = noticeRoomFault(qobject_cast<FitLabel*>(failed), 10.5);
        QVERIFY2(room.isEmpty(), qPrintable(room));
        // The root listing, database and ability file are all unchanged by the refused save.
        QCOMPARE(folderEntries(f.root.path()), rootBefore);
        QCOMPARE(f.root.read("Ban.mdb"), database);
        QCOMPARE(f.root.read("Nouriyoku.Text"), ability);
        if (obstacle != "day link")
            QCOMPARE(folderFiles(day), dayBefore);
    }

    // The list's CSV button that wrote nothing (a name code page 932 cannot hold) makes no CSV:
    // the save builds it itself, is refused the same way, and archives no older Ban10.csv.
    void aCsvTheButtonCouldNotWriteIsNotTakenAsMade()
    {
        Fixture f;
        registerRacerDialogs(f.app);
        // A Ban10.csv left over from another day, which the save must not archive.
        QVERIFY(f.root.write("Ban10.csv", "of another day\r\n"));
        QVERIFY(execSql(f.root.file("Ban.mdb"), "UPDATE Sensyu SET Namae = '𠮷田'"));
        Screen* list = f.app.open("DispList");
        QVERIFY(list);
        // Command3 is the list's CSV button; it writes nothing here, keeps csvMade at 0 and leaves
        // the old file alone.
        click(control<QWidget>(list, "Command3"));
        QCOMPARE(f.app.state.csvMade, 0);
        QCOMPARE(f.root.read("Ban10.csv"), QByteArray("of another day\r\n"));
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "lblHozon"));
        settle();
        auto* failed = control<QLabel>(s, "lblHozon3");
        QVERIFY(failed->isVisible());
        QVERIFY(failed->text().startsWith(QStringLiteral("保存できませんでした\n[CSV]ファイルを作れません\n")));
        // The save's own build fails on the same name, so no day folder is made and the old file
        // is not archived.
        QVERIFY(!f.root.exists(kVenue + QStringLiteral("/レース00.01.11")));
    }

    // The CSV made on the list, then the table changed: the day's Ban10.csv is of the table saved.
    void aTableChangedAfterTheCsvButtonIsBuiltAgain()
    {
        Fixture f;
        registerRacerDialogs(f.app);
        Screen* list = f.app.open("DispList");
        QVERIFY(list);
        click(control<QWidget>(list, "Command3"));
        // The button's build counts as made and writes the table as it stands, with weight 52.
        QCOMPARE(f.app.state.csvMade, 1);
        QCOMPARE(f.root.read("Ban10.csv"), QByteArray("4001,\"A\",52,,,,,,,,\r\n\r\n"));
        // The list is closed so the save does not find it open.
        f.app.close("DispList");
        QVERIFY(execSql(f.root.file("Ban.mdb"), "UPDATE Sensyu SET WT = 53"));
        Screen* s = f.sendAndOpen();
        click(control<QWidget>(s, "lblHozon"));
        settle();
        QVERIFY(control<QLabel>(s, "lblHozon2")->isVisible());
        const QByteArray csv = "4001,\"A\",53,,,,,,,,\r\n\r\n";
        // The save builds again, so both the live and the day's Ban10.csv carry the new weight,
        // 53.
        QCOMPARE(f.root.read("Ban10.csv"), csv);
        QCOMPARE(f.root.read(kVenue + QStringLiteral("/レース00.01.11/Ban10.csv")), csv);
        QCOMPARE(checkDayMark(f.root.file(kVenue + QStringLiteral("/レース00.01.11"))), MarkCheck::Matches);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot in turn;
// the moc include supplies the meta-object code for a Q_OBJECT class defined in this file.
QTEST_MAIN(SaveScreenTest)
#include "save_screen_test.moc"
