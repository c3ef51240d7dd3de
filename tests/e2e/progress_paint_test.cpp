// The progress windows of the import and the sort reach the display before the work that lets no
// events run goes on: exposed and painted when their opening returns, without taking the keyboard
// from MAIN. (Under a real X server the pixels themselves are checked by progress_windows_xvfb.)

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "support/test_support.h"

#include <QPointer>
#include <QWindow>
#include <QtTest>

namespace {

// What the progress windows and their labels were sent, in order: "Form3 show", "Form3 paint",
// "Form3/Label3 paint", "Form3 hide".
class WindowEvents : public QObject {
public:
    QStringList seen;
    WindowEvents() { qApp->installEventFilter(this); }
    ~WindowEvents() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const char* what = event->type() == QEvent::Paint  ? "paint"
                           : event->type() == QEvent::Show ? "show"
                           : event->type() == QEvent::Hide ? "hide"
                                                           : nullptr;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!what || !w)
            return false;
        const QString window = w->window()->objectName();
        if (window != QStringLiteral("Form3") && window != QStringLiteral("Form9"))
            return false;
        const QString name = w->isWindow() ? window : window + u'/' + w->objectName();
        seen << name + u' ' + QLatin1String(what);
        return false;
    }
    // Whether the window was painted, and its label too, between its showing and its hiding, each
    // time it was shown.
    bool paintedWhileShown(const QString& window) const
    {
        int shows = 0;
        bool painted = false, labelPainted = false, open = false;
        for (const QString& e : seen) {
            if (e == window + QStringLiteral(" show")) {
                ++shows;
                open = true;
                painted = labelPainted = false;
            } else if (open && e == window + QStringLiteral(" paint")) {
                painted = true;
            } else if (open && e == window + QStringLiteral("/Label3 paint")) {
                labelPainted = true;
            } else if (open && e == window + QStringLiteral(" hide")) {
                if (!painted || !labelPainted)
                    return false;
                open = false;
            }
        }
        return shows > 0 && !open;
    }
};

struct Run {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};
    Screen* main = nullptr;
    Run()
    {
        registerAllScreens(app);
        if (!root.installDatabase() ||
            !root.write(QStringLiteral("ZiZeziZedo/Ban.txt"), readFileBytes(TEST_DATA_DIR "/cards/race_day.txt")))
            return;
        app.state.venueCode = QStringLiteral("12");
        main = app.open(QStringLiteral("Form2"));
        if (main && !QTest::qWaitForWindowActive(main))
            main = nullptr;
    }
};

} // namespace

class ProgressPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Opened as the import and the sort open them: when the opening returns, the work starts, and
    // by then the window is exposed and painted, while MAIN keeps the keyboard.
    void aProgressWindowIsPaintedWhenItsOpeningReturns_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("import") << "Form3"
                                << "データ取り込み中";
        QTest::newRow("sort") << "Form9"
                              << "並び替え中";
    }
    void aProgressWindowIsPaintedWhenItsOpeningReturns()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        Run run;
        QVERIFY(run.main);
        for (int opening = 1; opening <= 2; ++opening) {
            WindowEvents events;
            Screen* progress = run.app.open(form);
            QVERIFY(progress);
            // Nothing has run since the opening returned.
            QVERIFY2(progress->windowHandle()->isExposed(), qPrintable(form));
            QVERIFY2(events.seen.contains(form + QStringLiteral(" paint")), qPrintable(events.seen.join(u',')));
            QVERIFY2(events.seen.contains(form + QStringLiteral("/Label3 paint")), qPrintable(events.seen.join(u',')));
            QCOMPARE(control<QLabel>(progress, "Label3")->text(), caption);
            QCOMPARE(QApplication::activeWindow(), run.main);
            // Shown again after it was hidden, it paints again before the work.
            run.app.hide(form);
            settle();
            QVERIFY(!progress->windowHandle()->isExposed());
        }
    }

    // Through MAIN: its import and its sort show their window, paint it and hide it again, and
    // the keyboard stays on MAIN.
    void mainsImportAndSortPaintTheirWindows()
    {
        Run run;
        QVERIFY(run.main);
        WindowEvents events;
        click(control(run.main, "Command1"));
        QVERIFY(queryRows(run.root.file("Ban.mdb"), QStringLiteral("SELECT COUNT(*) FROM Sensyu")).value(0).toInt() >
                0);
        click(control(run.main, "Command3"));
        QVERIFY2(events.paintedWhileShown(QStringLiteral("Form3")), qPrintable(events.seen.join(u',')));
        QVERIFY2(events.paintedWhileShown(QStringLiteral("Form9")), qPrintable(events.seen.join(u',')));
        settle();
        QCOMPARE(QApplication::activeWindow(), run.main);
    }
};

QTEST_MAIN(ProgressPaintTest)
#include "progress_paint_test.moc"
