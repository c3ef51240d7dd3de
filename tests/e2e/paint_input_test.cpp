// A progress window is painted before work that lets no events run, and its painting handles no
// user input: a click or a key that waits in the queue while the window is painted reaches no
// widget until the event loop runs again. Real input needs a real X server: in the offscreen
// platform the test runs itself under tests/e2e/under_xvfb.sh, where xdotool queues the input.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

namespace {

// The presses and key presses that reach a widget or a window, as "<receiver> <event>".
class InputSeen : public QObject {
public:
    QStringList seen;
    InputSeen() { qApp->installEventFilter(this); }
    ~InputSeen() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const char* what = event->type() == QEvent::MouseButtonPress ? "press"
                           : event->type() == QEvent::KeyPress       ? "key"
                                                                     : nullptr;
        if (what && (watched->isWidgetType() || watched->isWindowType()))
            seen << watched->objectName() + u' ' + QLatin1String(what);
        return false;
    }
    bool has(const QString& entry) const { return seen.contains(entry); }
};

const QString kXvfbScript = QStringLiteral(TEST_DATA_DIR "/../e2e/under_xvfb.sh");

} // namespace

class PaintInputTest : public QObject {
    Q_OBJECT

private slots:
    void inputQueuedWhileAProgressWindowIsPaintedWaitsForTheEventLoop_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("import") << "Form3";
        QTest::newRow("sort") << "Form9";
    }
    void inputQueuedWhileAProgressWindowIsPaintedWaitsForTheEventLoop()
    {
        QFETCH(QString, form);
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            runUnderXvfb(QString::fromLatin1(QTest::currentTestFunction()) + u':' +
                         QString::fromLatin1(QTest::currentDataTag()));
            return;
        }
        TempRoot root;
        QVERIFY(root.installDatabase());
        TestPlatform platform;
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("12");
        Screen* main = app.open(QStringLiteral("Form2"));
        QVERIFY(main && QTest::qWaitForWindowExposed(main) && QTest::qWaitForWindowActive(main));
        settle();
        // A label of MAIN's, clear of the progress window; it does nothing with a click.
        QWidget* label = control(main, "lblTitle");
        QVERIFY(label);
        const QPoint at = label->mapToGlobal(label->rect().center());

        InputSeen input;
        // Queued at the X server while the program handles no events: a click on the label and a
        // key for MAIN's focus.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"),
                                    QStringLiteral("shift")}),
                 0);
        QThread::msleep(300);
        Screen* progress = app.open(form);
        QVERIFY(progress && progress->isVisible());
        QVERIFY2(input.seen.isEmpty(), qPrintable(input.seen.join(u',')));
        // The input was queued, not lost: the event loop delivers it.
        QTRY_VERIFY2(input.has(QStringLiteral("lblTitle press")) &&
                         input.seen.join(u',').contains(QStringLiteral(" key")),
                     qPrintable(input.seen.join(u',')));
        app.hide(form);
        app.endProgram();
        settle();
    }

private:
    // Runs one case of this test program on a display of its own, and fails with its output.
    void runUnderXvfb(const QString& testCase)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs Xvfb and xdotool to queue real input");
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("bash"), {kXvfbScript, QCoreApplication::applicationFilePath(), testCase});
        QVERIFY(run.waitForFinished(120000));
        const QByteArray output = run.readAll();
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    }
};

QTEST_MAIN(PaintInputTest)
#include "paint_input_test.moc"
