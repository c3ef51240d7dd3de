// The race day's road walked through the screens while the file system or the files go wrong: a
// read-only or full data root, Ban.mdb held by another writer, a corrupt Ban.mdb, a Ban.txt of
// random bytes. Each run must end, keep what was on disk and report its failures truthfully.

#include "app/all_screens.h"
#include "app/app.h"
#include "archive/day_names.h"
#include "common/screens/screen.h"
#include "support/real_cards.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QString kVenueFolder = QStringLiteral("ZiZeziZedo/Suminoe(12)");
const QStringList kRootFiles{QStringLiteral("Ban.mdb"), QStringLiteral("Ban10.csv"), QStringLiteral("Nouriyoku.Text")};

QWidget* focused()
{
    return QApplication::focusWidget();
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A query that waits (bounded) while another writer commits: queryRows has no busy timeout.
QStringList queryWhileBusy(const QString& db, const QString& sql)
{
    QStringList rows;
    for (int tries = 0; tries < 50; ++tries) {
        rows = queryRows(db, sql);
        if (rows != QStringList{QStringLiteral("<bad query>")} && rows != QStringList{QStringLiteral("<cannot open>")})
            break;
        QTest::qSleep(50);
    }
    return rows;
}

QString integrity(const QString& db)
{
    return queryRows(db, QStringLiteral("PRAGMA integrity_check")).join(u'\n');
}

// The cards the road imports, each giving venue 12 its 44 racers: the real card of the day where
// it lies beside the repository, and a made-up card of the same layout always.
const QString kRealCard = QStringLiteral("B240520.TXT");

void addCardRows()
{
    QTest::addColumn<QString>("cardPath");
    QTest::addColumn<bool>("realCard");
    QTest::newRow("real card") << realCardPath(kRealCard) << true;
    QTest::newRow("hand-made card") << handMadeCardPath(QStringLiteral("race_day.txt")) << false;
}

// A data root as the user leaves it after a race day: the database with a few racers, the card,
// the venue folder, the CSV and the ability file of that day.
bool prepareRoot(const QString& root, const QString& cardPath)
{
    return QFile::copy(QStringLiteral(EMPTY_DATABASE), root + QStringLiteral("/Ban.mdb")) &&
           execSql(root + QStringLiteral("/Ban.mdb"),
                   QStringLiteral("INSERT INTO Sensyu (Touban, Namae, WT, Gen) VALUES (4001, '前日一', 50, 6.1), "
                                  "(4002, '前日二', 51, 5.2), (4003, '前日三', 52, 4.3)")) &&
           writeFile(root + QStringLiteral("/ZiZeziZedo/Ban.txt"), readFileBytes(cardPath)) &&
           QDir().mkpath(root + u'/' + kVenueFolder) &&
           writeFile(root + QStringLiteral("/Ban10.csv"), QByteArray("4001,\"x\",50\r\n\r\n")) &&
           writeFile(root + QStringLiteral("/Nouriyoku.Text"), randomBytes(8960, 7));
}

QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : kRootFiles)
        files[name] = readFileBytes(root + u'/' + name);
    return files;
}

const QStringList kOldRacers{QStringLiteral("4001|前日一"), QStringLiteral("4002|前日二"),
                             QStringLiteral("4003|前日三")};

} // namespace

class FaultRunsTest : public QObject {
    Q_OBJECT
    TestPlatform platform;

    // Start-up, terms, menu, venue 12: the main racer screen.
    Screen* walkToMain(App& app)
    {
        registerAllScreens(app);
        if (!app.open(QStringLiteral("Form1")))
            return nullptr;
        Screen* terms = app.screen(QStringLiteral("Kyodaku"));
        if (!terms || !QTest::qWaitForWindowActive(terms))
            return nullptr;
        QTest::keyClick(focused(), Qt::Key_Return);
        click(control(app.screen(QStringLiteral("Form5")), QStringLiteral("Label2")));
        click(control(app.screen(QStringLiteral("Form11")), QStringLiteral("Label12")));
        Screen* main = app.screen(QStringLiteral("Form2"));
        return main && QTest::qWaitForWindowActive(main) ? main : nullptr;
    }

    // The import through "番組表から全部追加"; returns how long it took.
    qint64 import(Screen* main)
    {
        QElapsedTimer timer;
        timer.start();
        click(control(main, QStringLiteral("Command1")));
        settle();
        return timer.elapsed();
    }

    // The racer list's CSV button; the list stays open.
    Screen* writeCsv(App& app, Screen* main)
    {
        click(control(main, QStringLiteral("cmdItiran")));
        Screen* list = app.screen(QStringLiteral("DispList"));
        if (list)
            click(control(list, QStringLiteral("Command3")));
        return list;
    }

    void closeList(App& app)
    {
        click(control(app.screen(QStringLiteral("DispList")), QStringLiteral("Command2")));
        settle();
    }

    // Rate format 1, all the card's figures, send. Returns the transfer preview.
    Screen* send(App& app, Screen* main)
    {
        click(control(main, QStringLiteral("Command5")));
        Screen* format = app.screen(QStringLiteral("Form30"));
        if (!format)
            return nullptr;
        click(control(format, QStringLiteral("Label1")));
        click(control(format, QStringLiteral("Command1")));
        settle();
        Screen* preview = app.screen(QStringLiteral("DispList11"));
        if (!preview || !QTest::qWaitForWindowActive(preview))
            return nullptr;
        click(control(preview, QStringLiteral("Label2")));
        click(control(preview, QStringLiteral("Label14")));
        settle();
        return preview;
    }

private slots:
    void init() { platform.date = QDate(2024, 5, 20); }

    // A read-only or full data root from the start: the import changes nothing, the CSV says it
    // was not written, the send says so on a read-only root, and every file stays as it was.
    void faultedRootFromTheStart_data()
    {
        QTest::addColumn<QString>("cardPath");
        QTest::addColumn<bool>("realCard");
        QTest::addColumn<bool>("readOnly");
        for (const bool readOnly : {true, false}) {
            const QString prefix = readOnly ? QStringLiteral("read-only, ") : QStringLiteral("disk full, ");
            QTest::newRow(qPrintable(prefix + QStringLiteral("real card")))
                << realCardPath(kRealCard) << true << readOnly;
            QTest::newRow(qPrintable(prefix + QStringLiteral("hand-made card")))
                << handMadeCardPath(QStringLiteral("race_day.txt")) << false << readOnly;
        }
    }
    void faultedRootFromTheStart()
    {
        QFETCH(QString, cardPath);
        QFETCH(bool, realCard);
        QFETCH(bool, readOnly);
        if (realCard)
            SKIP_WITHOUT_REAL_CARD(kRealCard);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/root");
        Tmpfs fs(root, QStringLiteral("2m"));
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(prepareRoot(root, cardPath));
        QVERIFY(readOnly ? fs.makeReadOnly() : fs.fill());
        auto before = snapshot(root);
        const QString db = root + QStringLiteral("/Ban.mdb");
        {
            App app(root, platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            const QString why =
                readOnly ? QStringLiteral("書き込む権限がありません") : QStringLiteral("ディスクがいっぱいです");
            QVERIFY(import(main) < 10000);
            QCOMPARE(queryRows(db, QStringLiteral("SELECT Touban, Namae FROM Sensyu ORDER BY Id")), kOldRacers);
            Screen* unchanged = app.screen(QStringLiteral("Form32"));
            QVERIFY(unchanged && unchanged->isVisible());
            QCOMPARE(control<QLabel>(unchanged, QStringLiteral("Label1"))->text(),
                     QStringLiteral("番組表を取り込めませんでした。選手の表は変わっていません。[Ban.mdb]：") + why);
            click(control(unchanged, QStringLiteral("Command2")));

            Screen* list = writeCsv(app, main);
            QVERIFY(list);
            auto* notice = control<QLabel>(list, QStringLiteral("lblNotice"));
            QVERIFY(notice && notice->isVisible());
            QVERIFY2(notice->text().startsWith(QStringLiteral("[Ban10.csv]を書き込めませんでした")) &&
                         notice->text().endsWith(why),
                     qPrintable(notice->text()));
            closeList(app);

            Screen* preview = send(app, main);
            QVERIFY(preview);
            // The ability file is replaced whole, which neither a read-only nor a full disk allows:
            // the old file stays.
            Screen* told = app.screen(QStringLiteral("Form31"));
            QVERIFY(told && told->isVisible());
            const QString text = control<QLabel>(told, QStringLiteral("Label1"))->text();
            QVERIFY2(text.startsWith(QStringLiteral("[Nouriyoku.Text]に書き込めませんでした")) &&
                         text.endsWith(QStringLiteral("（") + why + QStringLiteral("）")),
                     qPrintable(text));
            QVERIFY(!app.screen(QStringLiteral("Form12"))); // nothing sent, so no saving
            QVERIFY(preview->isVisible());
            app.endProgram();
        }
        settle();
        QCOMPARE(snapshot(root), before);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // The road goes well up to the save screen; then the data root turns read-only or fills up.
    // The save must say it did not save, and the day's files stay whole.
    void faultedRootAtTheSave_data() { faultedRootFromTheStart_data(); }
    void faultedRootAtTheSave()
    {
        QFETCH(QString, cardPath);
        QFETCH(bool, realCard);
        QFETCH(bool, readOnly);
        if (realCard)
            SKIP_WITHOUT_REAL_CARD(kRealCard);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/root");
        Tmpfs fs(root, QStringLiteral("2m"));
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(prepareRoot(root, cardPath));
        const QString db = root + QStringLiteral("/Ban.mdb");
        {
            App app(root, platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            import(main);
            QCOMPARE(queryRows(db, QStringLiteral("SELECT count(*) FROM Sensyu")), QStringList{"44"});
            writeCsv(app, main);
            closeList(app);
            QVERIFY(send(app, main));
            Screen* save = app.screen(QStringLiteral("Form12"));
            QVERIFY(save && save->isVisible());

            const auto before = snapshot(root);
            QVERIFY(readOnly ? fs.makeReadOnly() : fs.fill());
            click(control(save, QStringLiteral("lblHozon")));
            QVERIFY(!control(save, QStringLiteral("lblHozon2"))->isVisible());
            auto* failed = control<QLabel>(save, QStringLiteral("lblHozon3"));
            QVERIFY(failed && failed->isVisible());
            QVERIFY2(failed->text().startsWith(QStringLiteral("保存できませんでした")), qPrintable(failed->text()));
            app.endProgram();
            settle();
            QCOMPARE(snapshot(root), before);
            // The restore must not be offered a day folder that holds nothing.
            QCOMPARE(QDir(root + u'/' + kVenueFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        }
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // A record of an unfinished save or restore that another program left (naming a folder
    // outside the data root, or claiming both live files were absent): the program starts, the
    // terms screen says the record could not be checked and nothing was changed, and every file
    // in the data root and outside it is as it was.
    void aRecordThatProvesNothingIsToldAtTheStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("told");
        QTest::newRow("save record naming an outside folder")
            << "Hozon.rec" << QByteArray("folder=%V\nmade=1\n")
            << QStringLiteral("途中で止まった保存の記録を確かめられなかったので、何も変えていません"
                              "（[Hozon.rec]は[Hozon.rec-unchecked]として残しました）");
        QTest::newRow("restore record claiming no live files")
            << "Modosu.rec" << QByteArray("ability=absent\ndatabase=absent\n")
            << QStringLiteral("途中で止まった[過去のデータ]の戻しの記録を確かめられなかったので、何も変えていません"
                              "（[Modosu.rec]は[Modosu.rec-unchecked]として残しました）");
    }
    void aRecordThatProvesNothingIsToldAtTheStart()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, told);
        TempRoot temp;
        const QString root = temp.path();
        QVERIFY(prepareRoot(root, handMadeCardPath(QStringLiteral("race_day.txt"))));
        const QString outside = QDir::cleanPath(root + QStringLiteral("/../V"));
        for (const QString& file : kRootFiles + QStringList{QStringLiteral("Hozon.sum-replaced")})
            QVERIFY(writeFile(outside + u'/' + file, "outside " + file.toUtf8()));
        QVERIFY(writeFile(root + u'/' + name, text.replace("%V", outside.toUtf8())));
        const auto before = snapshot(root);
        const auto outsideBefore = snapshot(outside);
        const QByteArray outsideMark = readFileBytes(outside + QStringLiteral("/Hozon.sum-replaced"));
        {
            App app(root, platform);
            registerAllScreens(app);
            QVERIFY(app.open(QStringLiteral("Form1")));
            Screen* terms = app.screen(QStringLiteral("Kyodaku"));
            QVERIFY(terms && terms->isVisible());
            auto* notice = control<QLabel>(terms, QStringLiteral("lblRecovered"));
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->text(), told);
            app.endProgram();
        }
        settle();
        QCOMPARE(snapshot(root), before);
        QCOMPARE(snapshot(outside), outsideBefore);
        QCOMPARE(readFileBytes(outside + QStringLiteral("/Hozon.sum-replaced")), outsideMark);
        QCOMPARE(readFileBytes(root + u'/' + name + QStringLiteral("-unchecked")), text);
        QVERIFY(!QFileInfo::exists(root + u'/' + name));
    }

    // Links under the save's own work names (the record in the data root, staged files in the
    // day folder) before a save over a day: the save says it saved, the day's files are plain
    // files of the new day, and what the links name stays byte for byte.
    void aSaveOverLinksUnderItsWorkNamesWritesNothingThroughThem()
    {
        TempRoot temp;
        const QString root = temp.path();
        QVERIFY(prepareRoot(root, handMadeCardPath(QStringLiteral("race_day.txt"))));
        const QString day = root + u'/' + kVenueFolder + u'/' + dayNameFor(platform.date);
        for (const QString& file : kRootFiles)
            QVERIFY(writeFile(day + u'/' + file, "the old day's " + file.toUtf8()));
        const QString outside = QDir::cleanPath(root + QStringLiteral("/../V"));
        QVERIFY(writeFile(outside + QStringLiteral("/a.txt"), "outside a"));
        QVERIFY(writeFile(outside + QStringLiteral("/b.txt"), "outside b"));
        QVERIFY(writeFile(outside + QStringLiteral("/c.txt"), "outside c"));
        QVERIFY(QFile::link(outside + QStringLiteral("/a.txt"), day + QStringLiteral("/Ban10.csv-saving")));
        QVERIFY(QFile::link(outside + QStringLiteral("/b.txt"), day + QStringLiteral("/Nouriyoku.Text-saving")));
        const QString db = root + QStringLiteral("/Ban.mdb");
        {
            App app(root, platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            import(main);
            writeCsv(app, main);
            closeList(app);
            QVERIFY(send(app, main));
            Screen* save = app.screen(QStringLiteral("Form12"));
            QVERIFY(save && save->isVisible());
            // Made once the start-up is over, as another program would.
            QVERIFY(QFile::link(outside + QStringLiteral("/c.txt"), root + QStringLiteral("/Hozon.rec")));
            click(control(save, QStringLiteral("lblHozon")));
            QVERIFY(control(save, QStringLiteral("lblHozon2"))->isVisible());
            QVERIFY(!control(save, QStringLiteral("lblHozon3"))->isVisible());
            app.endProgram();
        }
        settle();
        QCOMPARE(readFileBytes(outside + QStringLiteral("/a.txt")), QByteArray("outside a"));
        QCOMPARE(readFileBytes(outside + QStringLiteral("/b.txt")), QByteArray("outside b"));
        QCOMPARE(readFileBytes(outside + QStringLiteral("/c.txt")), QByteArray("outside c"));
        QVERIFY(!QFileInfo(root + QStringLiteral("/Hozon.rec")).isSymLink());
        for (const QString& file : {QStringLiteral("Ban10.csv"), QStringLiteral("Nouriyoku.Text")}) {
            QVERIFY(!QFileInfo(day + u'/' + file).isSymLink());
            QCOMPARE(readFileBytes(day + u'/' + file), readFileBytes(root + u'/' + file));
        }
        QCOMPARE(QDir(day).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
                 QStringList({"Ban.mdb", "Ban10.csv", "Hozon.sum", "Nouriyoku.Text"}));
        QCOMPARE(queryRows(day + QStringLiteral("/Ban.mdb"), QStringLiteral("SELECT count(*) FROM Sensyu")),
                 QStringList{"44"});
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // Another program writes to Ban.mdb in a loop while the import runs: the import ends, and the
    // table is either the old one or the card's, never a mix.
    void databaseHeldByAnotherWriter_data() { addCardRows(); }
    void databaseHeldByAnotherWriter()
    {
        QFETCH(QString, cardPath);
        QFETCH(bool, realCard);
        if (realCard)
            SKIP_WITHOUT_REAL_CARD(kRealCard);
        TempRoot temp;
        const QString root = temp.path();
        QVERIFY(prepareRoot(root, cardPath));
        const QString db = root + QStringLiteral("/Ban.mdb");

        // Each round holds the write lock for 0.3 s, about 12 s in all.
        QString script = QStringLiteral(".timeout 5000\n");
        for (int i = 0; i < 40; ++i)
            script += QStringLiteral("BEGIN IMMEDIATE;\nUPDATE Sensyu SET WT = WT + 1;\n.shell sleep 0.3\nCOMMIT;\n");
        QProcess writer;
        writer.start(QStringLiteral("sqlite3"), {db});
        if (!writer.waitForStarted(5000))
            QSKIP("the sqlite3 shell is not installed");
        writer.write(script.toUtf8());
        writer.closeWriteChannel();
        auto stop = qScopeGuard([&] {
            writer.kill();
            writer.waitForFinished(5000);
        });
        QTest::qWait(500); // the writer is under way

        {
            App app(root, platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            for (int round = 0; round < 3; ++round) {
                QVERIFY(import(main) < 10000);
                const QStringList rows =
                    queryWhileBusy(db, QStringLiteral("SELECT Touban, Namae FROM Sensyu ORDER BY Id"));
                QVERIFY2(rows == kOldRacers || rows.size() == 44, qPrintable(rows.join(u',')));
                if (rows.size() == 44)
                    QVERIFY(!rows.join(u',').contains(QStringLiteral("前日")));
            }
            // The list still writes what the table holds.
            Screen* list = writeCsv(app, main);
            QVERIFY(list && list->isVisible());
            QVERIFY(!control(list, QStringLiteral("lblNotice"))->isVisible());
            closeList(app);
            app.endProgram();
        }
        QVERIFY(writer.state() == QProcess::Running); // the writer ran the whole time
        stop.dismiss();
        writer.kill();
        writer.waitForFinished(5000);
        settle();
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // A Ban.mdb of random bytes: the screens stay usable, the import and the list leave the
    // file's bytes as they were.
    void corruptDatabase_data() { addCardRows(); }
    void corruptDatabase()
    {
        QFETCH(QString, cardPath);
        QFETCH(bool, realCard);
        if (realCard)
            SKIP_WITHOUT_REAL_CARD(kRealCard);
        TempRoot temp;
        const QString root = temp.path();
        QVERIFY(prepareRoot(root, cardPath));
        const QString db = root + QStringLiteral("/Ban.mdb");
        QVERIFY(writeFile(db, randomBytes(64 * 1024, 11)));
        const QByteArray before = readFileBytes(db);
        {
            App app(root, platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            QVERIFY(import(main) < 10000);
            QVERIFY(main->isVisible());
            Screen* list = writeCsv(app, main);
            QVERIFY(list && list->isVisible());
            closeList(app);
            QVERIFY(QTest::qWaitForWindowActive(main));
            click(control(main, QStringLiteral("cmdQuit")));
            QVERIFY(app.hasEnded());
        }
        settle();
        QCOMPARE(readFileBytes(db), before);
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
    }

    // A Ban.txt of random bytes: the import ends and the table holds what the card gives, nothing.
    void randomRaceCard()
    {
        TempRoot temp;
        const QString root = temp.path();
        QVERIFY(prepareRoot(root, handMadeCardPath(QStringLiteral("race_day.txt"))));
        QVERIFY(writeFile(root + QStringLiteral("/ZiZeziZedo/Ban.txt"), randomBytes(200 * 1024, 13)));
        const QString db = root + QStringLiteral("/Ban.mdb");
        {
            App app(root, platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            QVERIFY(import(main) < 10000);
            QCOMPARE(queryRows(db, QStringLiteral("SELECT count(*) FROM Sensyu")), QStringList{"0"});
            QVERIFY(main->isVisible());
            app.endProgram();
        }
        settle();
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }
};

QTEST_MAIN(FaultRunsTest)
#include "fault_runs_test.moc"
