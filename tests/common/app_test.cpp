#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"

#include <QCloseEvent>
#include <QWindow>
#include <QtTest>

namespace {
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
    using Screen::setSubordinate;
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
        auto* s = static_cast<Probe*>(app.open("FormA"));
        QVERIFY(s);
        QCOMPARE(s->objectName(), QStringLiteral("FormA"));
        QVERIFY(s->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(QApplication::focusWidget(), s->second);
        app.hide("FormA");
        QVERIFY(!s->isVisible());
        QCOMPARE(static_cast<Probe*>(app.open("FormA")), s);
        QCOMPARE(s->setUps, 2);
    }

    // Each screen operation on a name that is not registered is reported with the operation and
    // the name, and changes nothing; a registered name that is not loaded is no fault.
    void unknownNameIsReported()
    {
        static QStringList reports;
        reports.clear();
        const App::UnknownScreenHandler previous = App::setUnknownScreenHandler(
            [](const QString& name, const char* operation) { reports << QLatin1String(operation) + u' ' + name; });
        const auto restore = qScopeGuard([previous] { App::setUnknownScreenHandler(previous); });
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        app.close("FormA");
        app.hide("FormA");
        app.showAgain("FormA");
        app.disable("FormA");
        QVERIFY(reports.isEmpty());
        QPointer<Screen> a = app.open("FormA");

        QVERIFY(!app.open("FormZ"));
        app.showAgain("Forma");
        app.hide("FormZ");
        app.close("FormZ");
        app.disable("FormZ");
        QCOMPARE(reports, (QStringList{"open FormZ", "showAgain Forma", "hide FormZ", "close FormZ", "disable FormZ"}));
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
        QVERIFY(!app.screen("FormA"));
        settle();
        QVERIFY(a.isNull());
        QPointer<Screen> b = app.open("FormB");
        app.endProgram();
        QVERIFY(app.hasEnded());
        QCOMPARE(platform.endCalls, 1);
        QVERIFY(!app.screen("FormB"));
        QVERIFY(!app.open("FormA"));
    }

    // Which shown screens offer a way on once a screen is closed by its frame: a visible, enabled
    // screen that is not subordinate; with none left, the frame's close ends the program.
    void aFrameCloseEndsTheProgramWhenNoWayOnIsLeft_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("ends");
        QTest::newRow("nothing else loaded") << "" << true;
        QTest::newRow("a screen shown") << "shown" << false;
        QTest::newRow("a screen hidden") << "hidden" << true;
        QTest::newRow("a screen disabled") << "disabled" << true;
        QTest::newRow("a subordinate shown") << "subordinate" << true;
    }
    void aFrameCloseEndsTheProgramWhenNoWayOnIsLeft()
    {
        QFETCH(QString, other);
        QFETCH(bool, ends);
        TestPlatform platform;
        App app("/nonexistent", platform);
        app.registerScreen("FormA", [](App& a) { return new Probe(a, "FormA"); });
        app.registerScreen("FormB", [](App& a) { return new Probe(a, "FormB"); });
        if (!other.isEmpty()) {
            auto* b = static_cast<Probe*>(app.open("FormB"));
            if (other == "hidden")
                app.hide("FormB");
            else if (other == "disabled")
                app.disable("FormB");
            else if (other == "subordinate")
                b->setSubordinate(true);
        }
        Screen* a = app.open("FormA");
        QVERIFY(QTest::qWaitForWindowExposed(a));
        QVERIFY(app.offersAWayOn());
        QCloseEvent request; // the window system's close request, as the frame's button sends it
        QCoreApplication::sendEvent(a->windowHandle(), &request);
        QVERIFY(!a->isVisible());
        QCOMPARE(app.offersAWayOn(), !ends);
        QVERIFY(!app.hasEnded()); // checked once the close is over
        settle();
        QCOMPARE(app.hasEnded(), ends);
        QCOMPARE(platform.endCalls, ends ? 1 : 0);
    }

    void twipsAreFifteenToAPixelAt96Dpi()
    {
        QCOMPARE(twips(1440), int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())));
        QCOMPARE(pixelsToTwips(twips(1500)), 1500);
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
