/*
 * Tests of App, the registry that builds each named screen through its factory and opens, hides,
 * closes, disables and focuses screens by name. Each test builds an App on a TestPlatform,
 * registers factories that make Probe screens, drives them by name and checks the widgets, focus
 * and platform counters that result. A name that is not registered goes to a handler that can be
 * swapped; the tests install their own handler around one test and rely on the shared one
 * elsewhere. Ending the program closes every screen and refuses later opens.
 */
#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"

#include <QCloseEvent>
#include <QWindow>
#include <QtTest>

namespace {
// A screen with two buttons whose setUp counts its own calls and moves focus to the second button,
// so a test can tell that setUp ran on each open and that the focus it set took effect.
class Probe : public Screen {
public:
    int setUps = 0;
    QPushButton* first;
    QPushButton* second;
    Probe(App& app, const QString& name) : Screen(app, name)
    {
        placeWindow(240, 1995, 6000, 3000);
        first = makeButton(this, "first", "&First", 120, 120, 1500, 495);
        second = makeButton(this, "second", "&Second", 120, 720, 1500, 495);
    }
    void setUp() override
    {
        ++setUps;
        App::focus(second);
    }
};
} // namespace

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void openCreatesOnceAndRunsSetUpEachTime()
    {
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        // open returns the base Screen; the cast holds because the FormA factory here only makes
        // Probe.
        auto* s = static_cast<Probe*>(app.open("FormA"));
        QVERIFY(s);
        QCOMPARE(s->objectName(), QStringLiteral("FormA"));
        QVERIFY(s->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(QApplication::focusWidget(), s->second);
        app.hide("FormA");
        QVERIFY(!s->isVisible());
        // A second open of a hidden screen hands back the same object, not a new one, and runs
        // setUp again, so the count reaches 2.
        QCOMPARE(static_cast<Probe*>(app.open("FormA")), s);
        QCOMPARE(s->setUps, 2);
    }

    // Each screen operation on a name that is not registered is reported with the operation and
    // the name, and changes nothing; a registered name that is not loaded is no fault.
    void unknownNameIsReported()
    {
        // static because the handler is a lambda with no captures, so it can reach the list only
        // through static storage.
        static QStringList reports;
        reports.clear();
        const App::UnknownScreenHandler previous = App::setUnknownScreenHandler(
            [](const QString& name, const char* operation) { reports << QLatin1String(operation) + u' ' + name; });
        // Puts back the earlier handler however this test leaves, including an early return from a
        // failed check, so later tests keep theirs.
        const auto restore = qScopeGuard([previous] { App::setUnknownScreenHandler(previous); });
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        // FormA is registered but not yet built, so none of these four calls may reach the
        // handler.
        app.close("FormA");
        app.hide("FormA");
        app.showAgain("FormA");
        app.disable("FormA");
        QVERIFY(reports.isEmpty());
        QPointer<Screen> a = app.open("FormA");

        QVERIFY(!app.open("FormZ"));
        // Differs from FormA only in case, and it is reported, so names are matched case for case.
        app.showAgain("Forma");
        app.hide("FormZ");
        app.close("FormZ");
        app.disable("FormZ");
        QCOMPARE(reports, (QStringList{"open FormZ", "showAgain Forma", "hide FormZ", "close FormZ", "disable FormZ"}));
        // The reported calls left the loaded screen shown and enabled.
        QVERIFY(a && a->isVisible() && a->isEnabled());
        QCOMPARE(app.screen("FormA"), a.data());
        QVERIFY(!app.screen("FormZ"));
    }

    // The tests' own handler turns an unknown name into a failure of the running test.
    void unknownNameFailsTheTest_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* operation : {"open", "showAgain", "hide", "close", "disable"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }
    void unknownNameFailsTheTest()
    {
        QFETCH(QString, operation);
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        // The shared test handler turns FormZ into a failure; Continue lets the test go on to the
        // check below.
        QEXPECT_FAIL("", "FormZ is not registered", Continue);
        if (operation == "open")
            app.open("FormZ");
        else if (operation == "showAgain")
            app.showAgain("FormZ");
        else if (operation == "hide")
            app.hide("FormZ");
        else if (operation == "disable")
            app.disable("FormZ");
        else
            app.close("FormZ");
        // Had the operation not failed, the expected failure would still be pending, and this check
        // would report an unexpected pass.
        QVERIFY(true);
    }

    void enterClicksTheFocusedButton()
    {
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        auto* s = static_cast<Probe*>(app.open("FormA"));
        QVERIFY(QTest::qWaitForWindowActive(s));
        // Return on the focused button must give exactly one click, not none and not two.
        QSignalSpy clicked(s->second, &QPushButton::clicked);
        QTest::keyClick(s->second, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
    }

    void focusMovesAcrossWindows()
    {
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        app.registerScreen("FormB", [](App& a) { return new Probe(a, "FormB"); });
        auto* a = static_cast<Probe*>(app.open("FormA"));
        auto* b = static_cast<Probe*>(app.open("FormB"));
        QVERIFY(QTest::qWaitForWindowActive(b));
        // FormB is the active window; focusing a widget of FormA must also bring FormA's window
        // forward.
        App::focus(a->first);
        QVERIFY(QTest::qWaitForWindowActive(a));
        QCOMPARE(QApplication::focusWidget(), a->first);
    }

    void closeDestroysAndEndClosesAll()
    {
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        app.registerScreen("FormB", [](App& a) { return new Probe(a, "FormB"); });
        QPointer<Screen> a = app.open("FormA");
        app.close("FormA");
        // The name is gone from the registry at once, but the object itself is only null after
        // settle() has run the event loop.
        QVERIFY(!app.screen("FormA"));
        settle();
        QVERIFY(a.isNull());
        QPointer<Screen> b = app.open("FormB");
        app.endProgram();
        // endProgram reaches the platform's end exactly once and closes FormB with it.
        QVERIFY(app.hasEnded());
        QCOMPARE(platform.endCalls, 1);
        QVERIFY(!app.screen("FormB"));
        // After the end, open no longer builds a screen even for a registered name.
        QVERIFY(!app.open("FormA"));
    }

    // A close request (the window's own close control) is refused, and what the screen named for
    // it runs once, from the event loop: a click on its control, nothing while the screen or the
    // control is disabled or the screen hidden, nothing for a screen that names nothing.
    void aFrameCloseRunsWhatTheScreenNamed_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("byWidget"); // QWidget::close() rather than the window's request
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("runs");
        QTest::newRow("named, the window's request") << true << false << "" << true;
        QTest::newRow("named, the widget's close") << true << true << "" << true;
        QTest::newRow("nothing named") << false << false << "" << false;
        QTest::newRow("screen disabled") << true << false << "disable screen" << false;
        QTest::newRow("control disabled") << true << false << "disable control" << false;
        QTest::newRow("hidden before it ran") << true << false << "hide" << false;
    }
    void aFrameCloseRunsWhatTheScreenNamed()
    {
        QFETCH(bool, named);
        QFETCH(bool, byWidget);
        QFETCH(QString, before);
        QFETCH(bool, runs);
        // Makes the protected setFrameClose reachable so the test can name a control.
        struct Named : Probe {
            using Probe::Probe;
            using Screen::setFrameClose;
        };
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Named(a, "FormA"); });
        auto* a = static_cast<Named*>(app.open("FormA"));
        QVERIFY(QTest::qWaitForWindowExposed(a));
        int clicks = 0;
        // The named control closes its own screen, so whether the action ran shows up both in
        // clicks and in the screen being gone.
        connect(a->first, &QPushButton::clicked, a, [&] {
            ++clicks;
            app.close("FormA");
        });
        if (named)
            a->setFrameClose(a->first);
        if (before == "disable screen")
            app.disable("FormA");

        // Two requests before the event loop runs are one.
        for (int i = 0; i < 2; ++i) {
            if (byWidget) {
                // close() returning false means the request was refused and the window stays.
                QVERIFY(!a->close());
            } else {
                QCloseEvent request;
                QCoreApplication::sendEvent(a->windowHandle(), &request);
                // Either path must leave the event refused; the action is only queued, not run
                // within the request.
                QVERIFY(!request.isAccepted());
            }
        }
        QVERIFY(a->isVisible());
        QCOMPARE(clicks, 0);
        if (before == "disable control")
            a->first->setEnabled(false);
        else if (before == "hide")
            app.hide("FormA");
        QTest::qWait(20); // the event loop runs the action, as it runs a click
        settle();
        QCOMPARE(clicks, runs ? 1 : 0);
        // The screen is gone exactly when the action ran, and in no row does a refused close end
        // the program.
        QCOMPARE(app.screen("FormA") == nullptr, runs);
        QVERIFY(!app.hasEnded());
        QCOMPARE(platform.endCalls, 0);
    }

    void twipsAreFifteenToAPixelAt96Dpi()
    {
        // 1440 twips make an inch, so that many twips come to the screen's logical dots per inch,
        // for example 96 pixels at 96 dpi.
        QCOMPARE(twips(1440), int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())));
        // Converting 1500 twips to pixels and back must lose nothing; at 96 dpi that is 100
        // pixels.
        QCOMPARE(pixelsToTwips(twips(1500)), 1500);
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
