// Under a real X server (run by under_xvfb.sh): when the opening of a progress window returns,
// which is when the import or the sort starts its work, the X server already shows the window
// painted, its blue ground and its red caption, not MAIN's buttons through it.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QtTest>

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
};

QTEST_MAIN(ProgressWindowsXvfb)
#include "progress_windows_xvfb.moc"
