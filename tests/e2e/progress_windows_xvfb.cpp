// Under a real X server (run by under_xvfb.sh): when the opening of a progress window returns,
// which is when the import or the sort starts its work, the X server already shows the window
// painted, its blue ground and its red caption, not MAIN's buttons through it. So too when the
// work begins by waiting for another program's lock on Ban.mdb.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "db/record_set.h"
#include "support/held_database.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace {

// The window's blue ground and its label's red caption, as the X server shows them now.
bool showsPainted(Screen* progress)
{
    const QImage shot = progress->screen()->grabWindow(progress->winId()).toImage();
    auto* label = control<QLabel>(progress, "Label3");
    if (shot.size() != progress->size() || !label)
        return false;
    const QPoint caption = label->geometry().topLeft() + QPoint(3, 3);
    return QColor(shot.pixel(QPoint(6, 6))) == colours::blue && QColor(shot.pixel(caption)) == colours::red;
}

} // namespace

class ProgressWindowsXvfb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (run through tests/e2e/under_xvfb.sh)");
    }

    void theDisplayShowsTheWindowWhenTheWorkStarts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("import") << "Form3";
        QTest::newRow("sort") << "Form9";
    }
    void theDisplayShowsTheWindowWhenTheWorkStarts()
    {
        QFETCH(QString, form);
        TempRoot root;
        QVERIFY(root.installDatabase());
        TestPlatform platform;
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("12");
        Screen* main = app.open(QStringLiteral("Form2"));
        QVERIFY(main && QTest::qWaitForWindowExposed(main));
        settle();
        for (int opening = 1; opening <= 2; ++opening) {
            Screen* progress = app.open(form);
            QVERIFY(progress);
            // Straight from the X server, with no event handled since the opening returned.
            const QImage shot = progress->screen()->grabWindow(progress->winId()).toImage();
            QCOMPARE(shot.size(), progress->size());
            auto* label = control<QLabel>(progress, "Label3");
            QVERIFY(label);
            const QPoint ground(6, 6);
            const QPoint caption = label->geometry().topLeft() + QPoint(3, 3);
            QCOMPARE(QColor(shot.pixel(ground)), colours::blue);
            QCOMPARE(QColor(shot.pixel(caption)), colours::red);
            app.hide(form);
            settle();
        }
    }

    // Another program holds a write lock on Ban.mdb: a click on the import's or the sort's button
    // puts its window on the display, painted, before the one wait for the lock begins.
    void theDisplayShowsTheWindowBeforeTheLockIsWaitedFor_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::newRow("import") << "Command1"
                                << "Form3";
        QTest::newRow("sort") << "Command3"
                              << "Form9";
    }
    void theDisplayShowsTheWindowBeforeTheLockIsWaitedFor()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(root.write(QStringLiteral("ZiZeziZedo/Ban.txt"),
                           readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/full_venue.txt"))));
        TestPlatform platform;
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("01");
        Screen* main = app.open(QStringLiteral("Form2"));
        QVERIFY(main && QTest::qWaitForWindowExposed(main));
        settle();
        RecordSet::setBusyTimeout(500);
        const auto restore = qScopeGuard([] { RecordSet::setBusyTimeout(RecordSet::kDefaultBusyTimeoutMs); });
        HeldDatabase other(root.file(QStringLiteral("Ban.mdb")), "BEGIN IMMEDIATE");
        QVERIFY(other.held());
        int waits = 0;
        bool painted = false;
        connect(app.mainRecordSet(), &RecordSet::lockWaitStarted, this, [&] {
            ++waits;
            Screen* progress = app.screen(form);
            painted = progress && progress->isVisible() && showsPainted(progress);
        });
        QTest::mouseClick(control<QWidget>(main, button), Qt::LeftButton);
        QCOMPARE(waits, 1);
        QVERIFY(painted);
        Screen* told = app.screen(QStringLiteral("Form32"));
        QVERIFY(told && told->isVisible());
    }
};

QTEST_MAIN(ProgressWindowsXvfb)
#include "progress_windows_xvfb.moc"
