/*
 * Tests the start screens: the backdrop Form1, the terms Kyodaku and the direction menu Form5, run
 * on a NavRun whose fakes stand in for Form2 and Form55. Started::start opens Form1, and that
 * opening prepares the data root and shows the terms. Each test drives the screens with clicks and
 * key presses. It then checks which screens of kScreens are loaded or visible, the platform's
 * beeps, messages and end calls, and App::hasEnded. The layout tests compare geometries in twips,
 * converted by twipsRect, against the designed places.
 */
#include "app/app.h"
#include "common/screens/widgets.h"
#include "nav_fakes.h"
#include "navigation/first_run.h"
#include "navigation/screens/pictures.h"
#include "navigation/screens/register_navigation.h"
#include "navigation/screens/start_screens.h"
#include "support/test_support.h"

#include <QtTest>

namespace {
// Form18 and Form2 are left out, so the visibleScreens checks here ignore the missing-card notice
// and the main screen.
const QStringList kScreens{"Form1", "Kyodaku", "Form5", "Form11", "Form40", "Form55"};

// start returns whatever App::open returns for Form1, so callers can check it for null.
struct Started : NavRun {
    Screen* start() { return app.open("Form1"); }
};

// True when the widget paints more than one colour: the picture draws something.
bool paintsSomething(QWidget* w)
{
    // Each pixel is compared with the top-left one, and the first difference returns true. A
    // picture filled only with its background colour gives false.
    const QImage image = w->grab().toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Right of the boats, above the title picture.
const QPoint kBareBackground = twipsRect(3000, 600, 1, 1).topLeft();

// A double-click on the screen's window, delivered as the desktop delivers it: the widget under
// the pointer gets it.
void doubleClickWindowAt(QWidget* screen, QPoint point)
{
    // The event goes to the window handle, not to a widget, so the point is in window coordinates
    // and Qt routes it to whatever child lies there.
    QTest::mouseDClick(screen->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}
} // namespace

class StartScreensTest : public QObject {
    Q_OBJECT
private slots:
    // csvMade is set to 1 first, so the later check for 0 shows that start-up resets it. The
    // database is moved from Corvaline to the root.
    void startUpPreparesTheRootAndOpensTheTerms()
    {
        Started s;
        QVERIFY(s.root.installDatabase("Corvaline/Ban.mdb"));
        s.app.state.csvMade = 1;
        Screen* form1 = s.start();
        QVERIFY(form1);
        QVERIFY(form1->isVisible());
        QVERIFY(form1->isMaximisedScreen());
        QCOMPARE(backgroundOf(form1), colours::lightCyan);
        QCOMPARE(s.app.state.csvMade, 0);
        QVERIFY(QFileInfo(s.root.file("ZiZeziZedo")).isDir());
        QVERIFY(s.root.exists("Ban.mdb"));
        QVERIFY(!s.root.exists("Corvaline/Ban.mdb"));
        QCOMPARE(visibleScreens(s.app, kScreens), QStringList({"Form1", "Kyodaku"}));
        QVERIFY(s.platform.messages.isEmpty());
    }

    // A file takes the place of the ZiZeziZedo folder and a folder takes the place of Ban.mdb.
    // Start-up still reaches the terms with no message and no beep, and the database stays where
    // it was installed.
    void theTermsOpenWhenTheRootCannotBeWritten()
    {
        Started s;
        QVERIFY(s.root.write("ZiZeziZedo", "a file where the folder must go"));
        QVERIFY(s.root.write("Ban.mdb/inside", "a folder where the database must go"));
        QVERIFY(s.root.installDatabase("Corvaline/Ban.mdb"));
        QVERIFY(s.start());
        QCOMPARE(visibleScreens(s.app, kScreens), QStringList({"Form1", "Kyodaku"}));
        QVERIFY(s.root.exists("Corvaline/Ban.mdb"));
        QVERIFY(s.platform.messages.isEmpty());
        QCOMPARE(s.platform.beeps, 0);
    }

    // Return on the focused accept button only hides the terms. The menu then comes up with the
    // focus on its END button, and Tab cycles between that button and the usage button.
    void enterOnTheTermsAcceptsThem()
    {
        Started s;
        s.start();
        Screen* terms = s.app.screen("Kyodaku");
        QVERIFY(QTest::qWaitForWindowActive(terms));
        QCOMPARE(QApplication::focusWidget(), control(terms, "Command1"));
        pressKey(Qt::Key_Return);
        QVERIFY(!terms->isVisible());
        QVERIFY(s.app.screen("Kyodaku")); // only hidden
        Screen* menu = s.app.screen("Form5");
        QVERIFY(menu && menu->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QCOMPARE(QApplication::focusWidget(), control(menu, "Command1"));
        QCOMPARE(control<QPushButton>(menu, "Command1")->text(), QStringLiteral("END(&X)"));
        // Tab goes to the usage text button and back.
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(menu, "Command2"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(menu, "Command1"));
        // Enter on END ends the program.
        pressKey(Qt::Key_Return);
        QVERIFY(s.app.hasEnded());
        QCOMPARE(s.platform.endCalls, 1);
    }

    // One Tab from accept reaches END, and Return there ends the run before the menu is ever made.
    void tabOnTheTermsGoesToEnd()
    {
        Started s;
        s.start();
        Screen* terms = s.app.screen("Kyodaku");
        QVERIFY(QTest::qWaitForWindowActive(terms));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(terms, "Command2"));
        pressKey(Qt::Key_Return);
        QVERIFY(s.app.hasEnded());
        QVERIFY(!s.app.screen("Form5"));
    }

    // END on the terms also unloads the backdrop, not only the terms.
    void endOnTheTermsNeverShowsTheMenu()
    {
        Started s;
        s.start();
        click(control(s.app.screen("Kyodaku"), "Command2"));
        QVERIFY(s.app.hasEnded());
        QCOMPARE(s.platform.endCalls, 1);
        QVERIFY(!s.app.screen("Form5"));
        QVERIFY(!s.app.screen("Form1"));
    }

    // Closed by its frame, the terms are declined as END declines them: the backdrop is not left
    // alone with the menu out of reach.
    void closingTheTermsByTheFrameEndsTheProgram()
    {
        Started s;
        s.start();
        // close() returns false: the frame's close is refused, and both screens stay shown until
        // the event loop runs the ending.
        QVERIFY(!s.app.screen("Kyodaku")->close());
        QCOMPARE(visibleScreens(s.app, kScreens), QStringList({"Form1", "Kyodaku"}));
        QTest::qWait(20); // the event loop runs the close's action, as it runs a click
        QVERIFY(s.app.hasEnded());
        QCOMPARE(s.platform.endCalls, 1);
        QVERIFY(!s.app.screen("Form5"));
        QVERIFY(!s.app.screen("Form1"));
    }

    // The boat rows test the first and last of the six boats, Main(0) and Main(5).
    void doubleClickOnABackdropPictureDoesNothing_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("title") << "Picture2";
        QTest::newRow("life ring") << "Picture1";
        QTest::newRow("first boat") << "Main(0)";
        QTest::newRow("last boat") << "Main(5)";
    }
    void doubleClickOnABackdropPictureDoesNothing()
    {
        QFETCH(QString, picture);
        Started s;
        Screen* form1 = s.start();
        QWidget* w = control(form1, picture);
        QVERIFY(w);
        // The picture is hit twice, once routed through the window at its centre and once sent to
        // the widget directly. Neither way may end the run, although the bare background does.
        doubleClickWindowAt(form1, w->geometry().center());
        QVERIFY(!s.app.hasEnded());
        doubleClick(w);
        QVERIFY(!s.app.hasEnded());
        QCOMPARE(s.platform.endCalls, 0);
    }

    void aDisabledBackdropIgnoresTheDoubleClick()
    {
        Started s;
        Screen* form1 = s.start();
        form1->setEnabled(false); // as the rate-format screen leaves it
        // The same point is used both times, so only the enabled state decides whether the
        // double-click ends the run.
        doubleClickWindowAt(form1, kBareBackground);
        QVERIFY(!s.app.hasEnded());
        form1->setEnabled(true);
        doubleClickWindowAt(form1, kBareBackground);
        QVERIFY(s.app.hasEnded());
    }

    void thePicturesAreDrawn_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QRect>("place");
        QTest::newRow("title") << "Form1"
                               << "Picture2" << twipsRect(3960, 2400, 3015, 2535);
        QTest::newRow("life ring") << "Form1"
                                   << "Picture1" << twipsRect(10440, 360, 735, 735);
        // The boats stand 840 twips apart, from 1800 to 6000, each 1530 by 360 at left 600. Row
        // "boat 1" maps to Main(0).
        const int tops[6] = {1800, 2640, 3480, 4320, 5160, 6000};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QStringLiteral("boat %1").arg(i + 1)))
                << "Form1" << QStringLiteral("Main(%1)").arg(i) << twipsRect(600, tops[i], 1530, 360);
        QTest::newRow("terms") << "Kyodaku"
                               << "Picture1" << twipsRect(480, 240, 10575, 3550);
    }
    void thePicturesAreDrawn()
    {
        QFETCH(QString, screen);
        QFETCH(QString, picture);
        QFETCH(QRect, place);
        Started s;
        s.start();
        QWidget* w = control(s.app.screen(screen), picture);
        QVERIFY(w);
        // A picture is its own widget, not a QLabel. It must sit exactly at its designed rect,
        // take no focus and paint more than one colour.
        QVERIFY(!qobject_cast<QLabel*>(w));
        QCOMPARE(w->geometry(), place);
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        QVERIFY(paintsSomething(w));
    }

    // A window's activation paints a picture again only where its frame's colours change with it;
    // a colour that only other controls use (the selection's) paints nothing.
    void activationRepaintsAPictureOnlyWhenItsColoursChange_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("repainted");
        QTest::newRow("highlight differs") << int(QPalette::Highlight) << false;
        QTest::newRow("frame shadow differs") << int(QPalette::Dark) << true;
        QTest::newRow("background differs") << int(QPalette::Window) << true;
    }
    // A bare Picture is built whose draw callback counts its calls. One palette role gets
    // different colours in the Active and Inactive groups. Only the rows for Window and Dark
    // expect deactivation followed by activation to cause a new paint.
    void activationRepaintsAPictureOnlyWhenItsColoursChange()
    {
        QFETCH(int, role);
        QFETCH(bool, repainted);
        QWidget window;
        window.resize(200, 100);
        int drawn = 0;
        auto* picture =
            new Picture(&window, QStringLiteral("Picture1"), [&drawn](QPainter&, const QRect&) { ++drawn; });
        picture->setGeometry(10, 10, 100, 50);
        QPalette palette = picture->palette();
        palette.setColor(QPalette::Active, QPalette::ColorRole(role), QColor(1, 2, 3));
        palette.setColor(QPalette::Inactive, QPalette::ColorRole(role), QColor(4, 5, 6));
        picture->setPalette(palette);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(drawn > 0);
        // This flushes any paint left over from showing the window, so before counts paints up to
        // that point only.
        QCoreApplication::processEvents();
        const int before = drawn;
        // The events are sent straight to the picture, so the test does not depend on the desktop
        // really changing the focus.
        for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
            QEvent event(type);
            QCoreApplication::sendEvent(picture, &event);
        }
        // Two passes give an update request queued by the activation time to be painted before the
        // count is compared.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(drawn > before, repainted);
    }

    // The terms screen paints only its background itself: its activation reaches its controls,
    // whose look may change with it.
    void theTermsScreenPassesItsActivationToItsControls()
    {
        Started s;
        s.start();
        Screen* terms = s.app.screen("Kyodaku");
        QVERIFY(terms);
        QWidget* accept = control(terms, "Command1");
        QVERIFY(accept);
        // The filter only counts activation and deactivation events. It returns false, so the
        // button still gets them.
        struct Counter : QObject {
            int seen = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                seen += event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
                return false;
            }
        } counter;
        accept->installEventFilter(&counter);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(terms, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(terms, &activate);
        // 2 means that both the deactivation and the activation sent to the screen reached the
        // button.
        QCOMPARE(counter.seen, 2);
        accept->removeEventFilter(&counter);
    }

    void theBoatsCarryTheLaneColours()
    {
        Started s;
        Screen* form1 = s.start();
        // The lane colours are listed in boat order, Main(0) to Main(5). The sixth is the green
        // (0, 150, 60).
        const QList<QColor> lanes{colours::white, colours::black,  colours::red,
                                  colours::blue,  colours::yellow, QColor(0, 150, 60)};
        for (int i = 0; i < 6; ++i) {
            QWidget* boat = control(form1, QStringLiteral("Main(%1)").arg(i));
            const QImage image = boat->grab().toImage();
            // The stern of the hull, left of the number and the helmet.
            const QPoint stern(image.width() * 0.08, image.height() / 2);
            QCOMPARE(QColor(image.pixel(stern)), lanes[i]);
        }
    }

    void theTermsScreenAsDesigned()
    {
        Started s;
        s.start();
        Screen* terms = s.app.screen("Kyodaku");
        QCOMPARE(terms->windowTitle(), QStringLiteral("許諾"));
        QCOMPARE(terms->geometry(), twipsRect(240, 1995, 11460, 5115));
        QCOMPARE(backgroundOf(terms), colours::blue);
        auto* accept = control<QPushButton>(terms, "Command1");
        QCOMPARE(accept->text(), QStringLiteral("上の許諾文に従い実行 (&N)"));
        QCOMPARE(accept->geometry(), twipsRect(5040, 4080, 3975, 495));
        // The buttons keep the desktop's face; the blue is the screen's alone.
        QCOMPARE(accept->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
        QWidget* frame = control(terms, "Label1");
        // The red frame is 120 twips larger than the button on each side: 4920 + 120 = 5040, 4215
        // - 240 = 3975, 3960 + 120 = 4080 and 735 - 240 = 495.
        QCOMPARE(frame->geometry(), twipsRect(4920, 3960, 4215, 735));
        QCOMPARE(backgroundOf(frame), colours::red);
        // The frame lies behind the button.
        QVERIFY(terms->children().indexOf(frame) < terms->children().indexOf(accept));
        QCOMPARE(control<QPushButton>(terms, "Command2")->text(), QStringLiteral("END(&X)"));
        QCOMPARE(control(terms, "Command2")->geometry(), twipsRect(1320, 4200, 1575, 495));
    }

    // What the start-up did after a crash is told below the buttons, in a band the window grows
    // by: clear of the terms and the buttons, in a size that reads, whatever it tells; the window
    // takes its size back when nothing is to be told.
    void theRecoveryNoticeHasRoomToBeRead_data()
    {
        // Each text comes from recoveryNotice. One row has only a finished restore. The other has
        // an undone save path together with a failed restore whose reason is Other.
        QTest::addColumn<QString>("text");
        FirstRunOutcome one;
        one.restore = RestoreRecovery::Finished;
        QTest::newRow("one line") << recoveryNotice(one);
        FirstRunOutcome longest;
        longest.saveUndone = QStringLiteral("/root/ZiZeziZedo/Suminoe(12)/レース24.05.20");
        longest.restore = RestoreRecovery::Failed;
        longest.restoreReason = FailureReason::Other;
        QTest::newRow("two notices, the longest reason") << recoveryNotice(longest);
    }
    void theRecoveryNoticeHasRoomToBeRead()
    {
        QFETCH(QString, text);
        Started s;
        s.start();
        auto* terms = qobject_cast<TermsScreen*>(s.app.screen("Kyodaku"));
        QVERIFY(terms);
        // This is the terms' designed geometry, the same rect that theTermsScreenAsDesigned
        // checks.
        const QRect designed = twipsRect(240, 1995, 11460, 5115);
        terms->setRecoveryNotice(text);
        auto* notice = control<FitLabel>(terms, "lblRecovered");
        QVERIFY(notice->isVisible());
        // The screen is painted before shownText is read, so the text the label actually shows is
        // what gets compared.
        terms->repaint();
        QCOMPARE(notice->text(), text);
        // Newlines are dropped from both sides, so the label may wrap the text but must not leave
        // any of it out.
        QCOMPARE(notice->shownText().remove(u'\n'), QString(text).remove(u'\n'));
        // On failure, the message gives the point size that was used.
        QVERIFY2(notice->font().pointSizeF() >= 9, qPrintable(QString::number(notice->font().pointSizeF())));
        QVERIFY(terms->rect().contains(notice->geometry()));
        for (const char* other : {"Picture1", "Label1", "Command1", "Command2"})
            QVERIFY2(!notice->geometry().intersects(control(terms, other)->geometry()), other);
        // The band adds only height. Clearing the notice hides the label and gives the window back
        // its designed size.
        QVERIFY(terms->height() > designed.height());
        QCOMPARE(terms->width(), designed.width());
        terms->setRecoveryNotice(QString());
        QVERIFY(!notice->isVisible());
        QCOMPARE(terms->size(), designed.size());
    }

    // There is one row per menu label, giving its text, its place in twips, its text colour and
    // its background.
    void theMenuAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QColor>("textColour");
        QTest::addColumn<QColor>("background");
        QTest::newRow("notice")
            << "Label4"
            << "　[Tarnesk]に関連するプログラムと　[Ban.mdb]データベースを使用するプログラムは全て終了して"
               "ください。（さもないと、作成したデータが正しく保存されないケースが生じます）"
            << twipsRect(480, 360, 5655, 1455) << colours::white << colours::red;
        QTest::newRow("instruction") << "Label1"
                                     << "下のどちらかの[BOX]をクリックして下さい" << twipsRect(480, 2400, 5655, 495)
                                     << colours::yellow << colours::darkOrange;
        QTest::newRow("build") << "Label2"
                               << "データベースを作る" << twipsRect(600, 3120, 2415, 1455) << colours::yellow
                               << colours::darkOrange;
        QTest::newRow("past") << "Label3"
                              << "過去のデータを見る" << twipsRect(3600, 3120, 2415, 1455) << colours::yellow
                              << QColor(0, 128, 0);
    }
    void theMenuAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, place);
        QFETCH(QColor, textColour);
        QFETCH(QColor, background);
        Started s;
        s.start();
        click(control(s.app.screen("Kyodaku"), "Command1"));
        Screen* menu = s.app.screen("Form5");
        // Every row also checks the menu's title, place and blue background, and that the label
        // takes no focus, so the boxes answer only to clicks.
        QCOMPARE(menu->windowTitle(), QStringLiteral("Houkou"));
        QCOMPARE(menu->geometry(), twipsRect(2535, 1530, 6780, 5940));
        QCOMPARE(backgroundOf(menu), colours::blue);
        auto* label = control<QLabel>(menu, name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->geometry(), place);
        QCOMPARE(textColourOf(label), textColour);
        QCOMPARE(backgroundOf(label), background);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    void theMenuLeadsToTheVenueMapAndCloses()
    {
        Started s;
        // Ban.txt is written into ZiZeziZedo before start. In the road test this file is absent,
        // and there the missing-card notice opens over the map.
        QVERIFY(s.root.write("ZiZeziZedo/Ban.txt", "card"));
        s.start();
        click(control(s.app.screen("Kyodaku"), "Command1"));
        // The registry drops the menu as soon as Label2 is clicked. The QPointer shows that the
        // object itself is destroyed once settle has let the event loop run.
        QPointer<Screen> menu = s.app.screen("Form5");
        click(control(menu, "Label2"));
        QVERIFY(!s.app.screen("Form5"));
        settle();
        QVERIFY(menu.isNull());
        QCOMPARE(visibleScreens(s.app, kScreens), QStringList({"Form1", "Form11"}));
    }

    void theMenuStaysUnderThePastDaysAndTheUsageText()
    {
        Started s;
        s.start();
        click(control(s.app.screen("Kyodaku"), "Command1"));
        Screen* menu = s.app.screen("Form5");
        // There are two rounds, so the past-days screen and the usage text must open again after
        // being closed.
        for (int round = 0; round < 2; ++round) {
            click(control(menu, "Label3"));
            auto* past = static_cast<FakeScreen*>(s.app.screen("Form55"));
            QVERIFY(past && past->isVisible());
            // This is 1 in both rounds, so each opening sets up a new screen rather than setting
            // up the previous one again.
            QCOMPARE(past->setUps, 1);
            QVERIFY(menu->isVisible());
            s.app.close("Form55");
            settle();

            click(control(menu, "Command2"));
            Screen* usage = s.app.screen("Form40");
            QVERIFY(usage && usage->isVisible());
            QVERIFY(menu->isVisible());
            click(control(usage, "Command2"));
            // Command2 on the usage text unloads it while the menu stays shown beneath.
            QVERIFY(!s.app.screen("Form40"));
            settle();
        }
        QCOMPARE(visibleScreens(s.app, kScreens), QStringList({"Form1", "Form5"}));
    }
};

QTEST_MAIN(StartScreensTest)
#include "start_screens_test.moc"
