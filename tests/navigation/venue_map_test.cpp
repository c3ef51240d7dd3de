/*
 * Tests the venue map Form11. A click on a venue box sets the app's venue code, makes that venue's
 * folder under the data folder when needed, and shows the main screen Form2 with the venue's
 * caption while the map is only hidden. Other tests cover clicks and END arriving while the folder
 * work lets events run, the layout of the 24 venue boxes and the surrounding land, and the
 * missing-card notice Form18 that each full set-up of the map raises. MapRun prepares the data
 * folder and optionally the card file. Its map() opens (or reopens) Form11, and mainCaption reads
 * Form2's caption label.
 */
#include "app/app.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"
#include "nav_fakes.h"
#include "navigation/screens/register_navigation.h"
#include "navigation/screens/venue_map.h"
#include "support/test_support.h"

#include <QtTest>

namespace {
// A program whose data folder is ready, with or without the race card.
struct MapRun : NavRun {
    // With withCard false the card file is left out, which makes every full opening of the map
    // show the Form18 notice and beep.
    explicit MapRun(bool withCard = true)
    {
        QDir().mkpath(root.file("ZiZeziZedo"));
        if (withCard)
            root.write("ZiZeziZedo/Ban.txt", "FINALB\r\n");
    }
    // The cast relies on Form11 being built as a VenueMap; chooseVenue is then called on it
    // directly.
    VenueMap* map() { return static_cast<VenueMap*>(app.open("Form11")); }
    QString mainCaption() const
    {
        auto* label = control<QLabel>(app.screen("Form2"), "lblRaceBA");
        // A missing Form2 yields a marker string instead of a null dereference, so the failing
        // compare shows that Form2 never opened.
        return label ? label->text() : QStringLiteral("<no Form2>");
    }
};
} // namespace

class VenueMapTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the box clicked, the venue code it must set, the caption shared by the box
    // and Form2, and the folder it must create. In these rows LabelN stands for code N: Label9
    // gives "09".
    void aVenueClickChoosesTheVenue_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("folder");
        QTest::newRow("Tu") << "Label9"
                            << "09"
                            << "津(09)"
                            << "Tu(09)";
        QTest::newRow("Kiryu") << "Label1"
                               << "01"
                               << "桐生(01)"
                               << "Kiryu(01)";
        QTest::newRow("Simonoseki") << "Label19"
                                    << "19"
                                    << "下関(19)"
                                    << "Simonoseki(19)";
        QTest::newRow("Omura") << "Label24"
                               << "24"
                               << "大村(24)"
                               << "Omura(24)";
    }
    void aVenueClickChoosesTheVenue()
    {
        QFETCH(QString, box);
        QFETCH(QString, code);
        QFETCH(QString, caption);
        QFETCH(QString, folder);
        MapRun run;
        VenueMap* map = run.map();
        QCOMPARE(control<QLabel>(map, box)->text(), caption);
        click(control(map, box));
        // The code keeps its two digits, "09" and not "9", as the rows give it.
        QCOMPARE(run.app.state.venueCode, code);
        QVERIFY(QFileInfo(run.root.file("ZiZeziZedo/" + folder)).isDir());
        Screen* main = run.app.screen("Form2");
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("MAIN"));
        QCOMPARE(run.mainCaption(), caption);
        QVERIFY(!map->isVisible());
        // The map stays registered after the click, so showAgain can bring it back without a new
        // set-up.
        QVERIFY(run.app.screen("Form11")); // hidden, not closed
        // Making a new folder lets events run exactly once and shows no message. Compare the
        // existing-folder case, which counts zero runs.
        QCOMPARE(run.platform.eventRuns, 1);
        QVERIFY(run.platform.messages.isEmpty());
    }

    // When the venue folder already exists, it and a day's file inside it are left untouched, and
    // no event run happens.
    void anExistingVenueFolderIsLeftAsItIs()
    {
        MapRun run;
        QVERIFY(run.root.write("ZiZeziZedo/Tu(09)/レース00.01.11/Ban.mdb", "saved day"));
        click(control(run.map(), "Label9"));
        QCOMPARE(run.root.read("ZiZeziZedo/Tu(09)/レース00.01.11/Ban.mdb"), QByteArray("saved day"));
        QCOMPARE(run.platform.eventRuns, 0);
        QCOMPARE(run.mainCaption(), QStringLiteral("津(09)"));
    }

    // With the data folder deleted, the click makes no folder, shows no message, and still sets
    // the venue and opens the main screen.
    void withoutTheDataFolderTheClickGoesOnSilently()
    {
        MapRun run(false);
        QVERIFY(QDir(run.root.file("ZiZeziZedo")).removeRecursively());
        VenueMap* map = run.map();
        click(control(map, "Label1"));
        QVERIFY(!run.root.exists("ZiZeziZedo"));
        QCOMPARE(run.app.state.venueCode, QStringLiteral("01"));
        QCOMPARE(run.mainCaption(), QStringLiteral("桐生(01)"));
        QVERIFY(!map->isVisible());
        QVERIFY(run.platform.messages.isEmpty());
    }

    void aClickThatArrivesWhileTheFolderIsMadeIsHandledFirst()
    {
        MapRun run;
        VenueMap* map = run.map();
        // A second click waits in the queue when the first one lets the events run.
        auto* second = control<QLabel>(map, "Label10");
        // The release is posted rather than sent, so it waits in the queue until chooseVenue lets
        // events run.
        QCoreApplication::postEvent(second, new QMouseEvent(QEvent::MouseButtonRelease, second->rect().center(),
                                                            second->mapToGlobal(second->rect().center()),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        map->chooseVenue(*findVenue("09"));
        // Both venue folders exist afterwards, so the nested choice of Label10 ran to the end
        // inside the first choice.
        QVERIFY(run.root.exists("ZiZeziZedo/Tu(09)"));
        QVERIFY(run.root.exists("ZiZeziZedo/Mikuni(10)"));
        // The later click set the venue last; the main screen shows it.
        QCOMPARE(run.app.state.venueCode, QStringLiteral("10"));
        QCOMPARE(run.mainCaption(), QStringLiteral("三国(10)"));
        QVERIFY(!map->isVisible());
    }

    // END, queued the same way, runs during the first choice's event run. The program ends before
    // the venue folder is made or Form2 is opened.
    void endWhileTheEventsRunStopsTheClick()
    {
        MapRun run;
        VenueMap* map = run.map();
        auto* end = control<QPushButton>(map, "Command1");
        QMetaObject::invokeMethod(end, &QPushButton::click, Qt::QueuedConnection);
        map->chooseVenue(*findVenue("09"));
        QVERIFY(run.app.hasEnded());
        QVERIFY(!run.root.exists("ZiZeziZedo/Tu(09)"));
        QVERIFY(!run.app.screen("Form2"));
    }

    // Focus starts on END (Command1). Tab moves only between the two buttons, because the venue
    // boxes take no focus, and Enter on END ends the program with one platform end call.
    void theMapOpensWithEndFocused()
    {
        MapRun run;
        VenueMap* map = run.map();
        QVERIFY(map->isMaximisedScreen());
        QCOMPARE(map->windowTitle(), QStringLiteral("RaceBa"));
        QCOMPARE(backgroundOf(map), colours::darkBrown);
        QVERIFY(QTest::qWaitForWindowActive(map));
        QCOMPARE(QApplication::focusWidget(), control(map, "Command1"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(map, "Command2"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(map, "Command1"));
        pressKey(Qt::Key_Return);
        QVERIFY(run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 1);
    }

    // The table's 24 rows map in order onto Label1 to Label24. Row i gives the left, top and width
    // of Label(i+1); the height is always 495 twips.
    void theBoxesLieWhereTheTableSays()
    {
        MapRun run;
        VenueMap* map = run.map();
        const auto venues = venueTable();
        QCOMPARE(venues.size(), std::size_t(24));
        for (std::size_t i = 0; i < venues.size(); ++i) {
            auto* box = control<QLabel>(map, QStringLiteral("Label%1").arg(i + 1));
            QVERIFY(box);
            QCOMPARE(box->text(), venues[i].caption);
            QCOMPARE(box->geometry(), twipsRect(venues[i].left, venues[i].top, venues[i].width, 495));
            QCOMPARE(backgroundOf(box), colours::cyan);
            QCOMPARE(textColourOf(box), colours::blue);
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        }
    }

    // Label25 is the instruction strip; Label26 to Label31 are land shapes with no text.
    void theRestOfTheMap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QColor>("background");
        QTest::newRow("instruction") << "Label25" << twipsRect(120, 600, 3135, 735) << colours::red;
        QTest::newRow("land 26") << "Label26" << twipsRect(5400, 4080, 1935, 1575) << colours::orange;
        QTest::newRow("land 27") << "Label27" << twipsRect(7560, 120, 4215, 2775) << colours::orange;
        QTest::newRow("land 28") << "Label28" << twipsRect(7680, 4440, 4095, 2295) << colours::orange;
        QTest::newRow("land 29") << "Label29" << twipsRect(3360, 240, 3975, 2175) << colours::orange;
        QTest::newRow("land 30") << "Label30" << twipsRect(600, 3000, 6375, 735) << colours::orange;
        QTest::newRow("land 31") << "Label31" << twipsRect(240, 4560, 4935, 2175) << colours::orange;
    }
    void theRestOfTheMap()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QColor, background);
        MapRun run;
        VenueMap* map = run.map();
        auto* label = control<QLabel>(map, name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), place);
        QCOMPARE(backgroundOf(label), background);
        // Only the instruction carries text and a yellow colour; each land label is empty and must
        // come earlier among the map's children than the venue boxes.
        if (name == "Label25") {
            QCOMPARE(label->text(), QStringLiteral("　使用する[競走場]をクリックしてください"));
            QCOMPARE(textColourOf(label), colours::yellow);
        } else {
            QVERIFY(label->text().isEmpty());
            // Land lies behind every venue box.
            QVERIFY(map->children().indexOf(label) < map->children().indexOf(control(map, "Label1")));
        }
    }

    // Each full set-up of the map checks for the card and raises the notice with a beep. showAgain
    // skips the set-up, so a second notice and a second beep come only when map() opens Form11
    // again.
    void theMissingCardNoticeOpensAtEverySetUp()
    {
        MapRun run(false);
        VenueMap* map = run.map();
        Screen* notice = run.app.screen("Form18");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(run.platform.beeps, 1);
        QVERIFY(QTest::qWaitForWindowActive(notice));
        QCOMPARE(QApplication::focusWidget(), control(notice, "Command1"));
        // The map still works under it.
        QVERIFY(map->isVisible());
        // The notice takes the focus, yet the map keeps END as its own focus widget.
        QCOMPARE(map->focusWidget(), control(map, "Command1"));
        click(control(map, "Label9"));
        QCOMPARE(run.mainCaption(), QStringLiteral("津(09)"));
        // Closing the notice leaves the main screen as it is.
        click(control(notice, "Command1"));
        QVERIFY(!run.app.screen("Form18"));
        QVERIFY(run.app.screen("Form2")->isVisible());
        settle();
        // Shown again without its set-up: no test for the card.
        run.app.showAgain("Form11");
        QVERIFY(!run.app.screen("Form18"));
        // Opened again (the main screen's back button): the notice comes back.
        run.map();
        QVERIFY(run.app.screen("Form18") && run.app.screen("Form18")->isVisible());
        QCOMPARE(run.platform.beeps, 2);
        // The venue chosen under the notice stays after the map is opened again.
        QCOMPARE(run.app.state.venueCode, QStringLiteral("09"));
    }

    void noNoticeWhenTheCardIsThere()
    {
        MapRun run;
        run.map();
        QVERIFY(!run.app.screen("Form18"));
        QCOMPARE(run.platform.beeps, 0);
    }

    void theNoticeAsDesigned()
    {
        MapRun run(false);
        run.map();
        Screen* notice = run.app.screen("Form18");
        // The notice is frameless, so its own buttons are the only way to close it.
        QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(notice->windowTitle(), QStringLiteral("Dir"));
        QCOMPARE(notice->geometry(), twipsRect(3090, 3255, 6015, 3795));
        QCOMPARE(backgroundOf(notice), colours::blue);
        auto* message = control<QLabel>(notice, "Label1");
        QCOMPARE(message->text(),
                 QStringLiteral("[C:\\ProgramFiles\\ZiZeziZedo] フォルダに[Ban.txt]が存在しません。"
                                "      　　　　　　　　　　　　　"
                                "解凍した[BOOOOOO.txt]を[Ban.txt]に名称変更して、上のフォルダに入れてください。"));
        // The gap between the two sentences of the message holds 13 ideographic spaces (U+3000);
        // the count makes sure none of them is lost.
        QCOMPARE(message->text().count(QChar(0x3000)), 13);
        QCOMPARE(message->geometry(), twipsRect(720, 360, 4575, 1935));
        QCOMPARE(textColourOf(message), colours::yellow);
        QCOMPARE(backgroundOf(message), colours::darkRed);
        QCOMPARE(message->font().pointSizeF(), 15.75);
        QCOMPARE(control<QPushButton>(notice, "Command1")->text(), QStringLiteral("閉じる(&C)"));
        QCOMPARE(control(notice, "Command1")->geometry(), twipsRect(2520, 2880, 1575, 615));
        QCOMPARE(control<QPushButton>(notice, "Command2")->text(), QStringLiteral("END(&X)"));
        QCOMPARE(control(notice, "Command2")->geometry(), twipsRect(4320, 2880, 1335, 615));
        // Enter closes it, as its close button has the focus.
        QVERIFY(QTest::qWaitForWindowActive(notice));
        pressKey(Qt::Key_Return);
        QVERIFY(!run.app.screen("Form18"));
        QVERIFY(!run.app.hasEnded());
    }
};

QTEST_MAIN(VenueMapTest)
#include "venue_map_test.moc"
