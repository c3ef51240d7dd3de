// MAIN's steps that change the whole table (the import, the sort, delete-all): the window that
// stands for the step is on the screen, painted, when the step begins to wait for another
// program's lock on Ban.mdb; and a refusal of the table itself is told on Form32 in SQLite's
// words, with the table as it was.

#include "main_screen_fixture.h"

#include "support/held_database.h"
#include "support/sensyu_shapes.h"

#include <QWindow>
#include <QtTest>

namespace {

// Counts the paints of each top-level window, by its form name.
class PaintCounter : public QObject {
public:
    QHash<QString, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++paints[static_cast<QWidget*>(watched)->window()->objectName()];
        return false;
    }
};

// What a window was like at the moment the lock wait began.
struct AtTheWait {
    int waits = 0;
    bool visible = false;
    bool exposed = false;
    int paints = 0;
};

const QString kUnchanged = QStringLiteral("選手の表は変わっていません。[Ban.mdb]：");

} // namespace

class MainScreenWholeTableTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainScreenRig> rig;
    Screen* main = nullptr;

    RecordSet& rows() const { return *rig->app.mainRecordSet(); }
    QString tableUnchangedText() const
    {
        Screen* told = rig->app.screen("Form32");
        return told && told->isVisible() ? control<QLabel>(told, "Label1")->text() : QString();
    }
    void writeCard() const
    {
        QVERIFY(rig->root.write(QStringLiteral("ZiZeziZedo/Ban.txt"),
                                readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/full_venue.txt"))));
    }
    // Clicks MAIN's button of the step; delete-all is then confirmed with YES on Form21.
    void runStep(const QString& button)
    {
        click(control<QWidget>(main, button));
        if (button == QStringLiteral("Command2")) {
            Screen* confirm = rig->app.screen("Form21");
            QVERIFY(confirm && QTest::qWaitForWindowExposed(confirm));
            click(control<QWidget>(confirm, "Command1"));
        }
    }

private slots:
    // The waits below are waited out in vain: a short one, through the program's own setting.
    void initTestCase() { RecordSet::setBusyTimeout(300); }
    void cleanupTestCase() { RecordSet::setBusyTimeout(RecordSet::kDefaultBusyTimeoutMs); }
    void init() { rig = std::make_unique<MainScreenRig>(); }
    void cleanup()
    {
        rig.reset();
        settle();
    }

    void theWindowIsPaintedBeforeTheLockIsWaitedFor_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArray>("hold");
        // A write lock lets MAIN read; an exclusive one does not, so a read of MAIN's own while
        // the step works would wait a second time.
        for (const char* hold : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
            const QByteArray h(hold);
            QTest::addRow("import, %s", hold) << "Command1"
                                              << "Form3"
                                              << "番組表を取り込めませんでした。" << h;
            QTest::addRow("sort, %s", hold) << "Command3"
                                            << "Form9"
                                            << "並べ替えできませんでした。" << h;
            QTest::addRow("delete all, %s", hold) << "Command2"
                                                  << "Form21"
                                                  << "全部削除できませんでした。" << h;
        }
    }
    void theWindowIsPaintedBeforeTheLockIsWaitedFor()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, what);
        QFETCH(QByteArray, hold);
        QVERIFY(rig->insert({3333, 1111, 2222}));
        writeCard();
        main = rig->openMain();
        QVERIFY(main);
        HeldDatabase other(rig->db(), hold.constData());
        QVERIFY(other.held());

        PaintCounter counter;
        qApp->installEventFilter(&counter);
        AtTheWait seen;
        connect(&rows(), &RecordSet::lockWaitStarted, this, [&] {
            Screen* w = rig->app.screen(window);
            ++seen.waits;
            seen.visible = w && w->isVisible();
            seen.exposed = w && w->windowHandle() && w->windowHandle()->isExposed();
            seen.paints = counter.paints.value(window);
        });
        runStep(button);
        qApp->removeEventFilter(&counter);

        QCOMPARE(seen.waits, 1); // one wait for the lock, not one for each step
        QVERIFY(seen.visible);
        QVERIFY(seen.exposed);
        QVERIFY(seen.paints > 0);
        QCOMPARE(tableUnchangedText(), what + kUnchanged + QStringLiteral("ほかのプログラムが使っています"));
        const Screen* after = rig->app.screen(window); // the import closes its window, the others hide theirs
        QVERIFY(!after || !after->isVisible());
        other.release();
        QCOMPARE(rig->kin().size(), 3);
    }

    // A table of the program's shape that refuses a row or a delete of the step: Form32 tells it
    // in SQLite's words, and the 45 racers stay, also on MAIN.
    void aRefusalOfTheTableIsToldWithSqlitesWords_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("said");
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (t.import)
                QTest::newRow(qPrintable(QStringLiteral("import, ") + t.name))
                    << "Command1"
                    << "番組表を取り込めませんでした。" << t.script << t.said;
            if (t.sort)
                QTest::newRow(qPrintable(QStringLiteral("sort, ") + t.name))
                    << "Command3"
                    << "並べ替えできませんでした。" << t.script << t.said;
            if (t.deleteAll)
                QTest::newRow(qPrintable(QStringLiteral("delete all, ") + t.name))
                    << "Command2"
                    << "全部削除できませんでした。" << t.script << t.said;
        }
    }
    void aRefusalOfTheTableIsToldWithSqlitesWords()
    {
        QFETCH(QString, button);
        QFETCH(QString, what);
        QFETCH(QString, script);
        QFETCH(QString, said);
        QVERIFY(execSql(rig->db(), script));
        const QStringList before = queryRows(rig->db(), "SELECT * FROM Sensyu ORDER BY Id");
        writeCard();
        main = rig->openMain();
        QVERIFY(main);
        const int beeps = rig->platform.beeps;
        runStep(button);
        QCOMPARE(tableUnchangedText(),
                 what + kUnchanged + QStringLiteral("[Sensyu]の表が変更を受け付けません（%1）").arg(said));
        QVERIFY(rig->platform.beeps > beeps);
        QCOMPARE(queryRows(rig->db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(rows().rowCount(), 45);
    }
};

QTEST_MAIN(MainScreenWholeTableTest)
#include "main_screen_whole_table_test.moc"
