#include "common/cp932.h"
#include "db/record_set.h"
#include "racers/import.h"
#include "racers/racer_table.h"
#include "racers/sort.h"
#include "support/real_cards.h"
#include "support/sensyu_shapes.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Records the windows the import opens and closes, in order.
class WindowLog : public ImportObserver {
public:
    QStringList events;
    void readingStarted() override { events << "Form3 open"; }
    void cardMissing() override { events << "Form18 open"; }
    void readingEnded() override { events << "Form3 close"; }
    void sortStarted() override { events << "Form9 open"; }
    void sortEnded() override { events << "Form9 close"; }
    void tableUnchanged(const QString& why) override { events << "unchanged: " + why; }
};

const QStringList kNormalRun{"Form3 open", "Form3 close", "Form9 open", "Form9 close"};
const char* const kAllFields = "SELECT Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat "
                               "FROM Sensyu ORDER BY Id";

// What a stored value is: none, a number (integer or real, which the file may give either way),
// a text or a blob.
QString kindOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        return QStringLiteral("number");
    return QString::fromLatin1(value.typeName());
}

QByteArray handMade(const QString& name)
{
    return readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/") + name);
}
QByteArray realCard(const QString& name)
{
    return readFileBytes(realCardPath(name));
}
QByteArray cp932(const QString& text)
{
    return Cp932::encode(text).value_or(QByteArray("<unencodable>"));
}

// A racer line laid out as the real card does.
QString racerLine(int boat, int touban, const QString& name = QStringLiteral("青木　太"))
{
    return QStringLiteral("%1 %2%330東京52A1 6.01 38.79 5.54 45.83 35 23.38 71 32.43 1 2 3        8")
        .arg(boat)
        .arg(touban)
        .arg(name);
}

bool isAscending(const QStringList& touban)
{
    for (qsizetype i = 1; i < touban.size(); ++i) {
        if (touban[i - 1].toInt() >= touban[i].toInt())
            return false;
    }
    return true;
}

// Sensyu made anew with the given columns after Id (the eleven fields are always there).
QString sensyuWith(const QString& id, const QString& touban, const QString& extra = QString())
{
    return QStringLiteral("DROP TABLE Sensyu; CREATE TABLE Sensyu (%1, Touban %2, Namae TEXT, WT REAL, Gen REAL, "
                          "GenP REAL, Kin REAL, KinP REAL, Touti REAL, ToutiP REAL, Motor REAL, Boat REAL%3);")
        .arg(id, touban, extra);
}

const char* const kSpilledWrite = "PRAGMA cache_size = 10; BEGIN; "
                                  "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
                                  "INSERT INTO Sensyu (Touban, Namae) SELECT 10000 + x, hex(randomblob(500)) FROM n;";

} // namespace

class ImportTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempRoot> root;
    QString db() const { return root->file(QStringLiteral("Ban.mdb")); }
    QString cardPath() const { return root->file(QStringLiteral("ZiZeziZedo/Ban.txt")); }
    QStringList touban() const { return queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"); }

    // The rows the record set holds are the file's, value for value and kind for kind.
    void compareWithTheFile(const RecordSet& rs) const
    {
        RecordSet fresh;
        QVERIFY(fresh.open(db()));
        QCOMPARE(rs.rowCount(), fresh.rowCount());
        for (int row = 0; row < fresh.rowCount(); ++row) {
            for (int f = 0; f < kRacerFieldCount; ++f) {
                QCOMPARE(rs.valueAt(row, f), fresh.valueAt(row, f));
                QCOMPARE(kindOf(rs.valueAt(row, f)), kindOf(fresh.valueAt(row, f)));
            }
        }
    }

    ImportResult runImport(const QByteArray& card, const QString& venue, QStringList* events = nullptr)
    {
        if (!root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), card))
            qFatal("cannot write the card");
        RecordSet rs;
        rs.open(db());
        WindowLog log;
        QString marker;
        const ImportResult result = importRaceCard(rs, cardPath(), venue, marker, &log);
        if (events)
            *events = log.events;
        return result;
    }

private slots:
    // The locks below are waited out in vain: a short wait, through the program's own setting.
    void initTestCase() { RecordSet::setBusyTimeout(100); }
    void cleanupTestCase() { RecordSet::setBusyTimeout(RecordSet::kDefaultBusyTimeoutMs); }
    void init()
    {
        root = std::make_unique<TempRoot>();
        QVERIFY(root->installDatabase());
    }

    // 72 entries of 40 racers: 40 rows in ascending order, each with its first entry's figures,
    // Kin and KinP 0 once the sort has rewritten them.
    void importsTheVenueInAscendingOrder()
    {
        QStringList events;
        QCOMPARE(runImport(handMade("full_venue.txt"), "01", &events), ImportResult::Imported);
        QCOMPARE(events, kNormalRun);
        const QStringList t = touban();
        QCOMPARE(t.size(), 40);
        QVERIFY(isAscending(t));
        QCOMPARE(t.first(), QStringLiteral("3001"));
        const QStringList rows = queryRows(db(), kAllFields);
        QVERIFY(rows.contains("3001|青木　太|45.0|3.0|20.0|0.0|0.0|4.0|20.0|25.0|30.0"));
        QVERIFY(rows.contains("4008|工藤隆之|52.0|3.7|25.25|0.0|0.0|4.35|10.0|27.1|100.0"));
        QVERIFY(rows.contains("3849|小林　太|53.0|3.8|26.0|0.0|0.0|4.4|22.0|100.0|34.0"));
        QVERIFY(rows.contains("4326|髙野　司|50.0|3.5|23.75|0.0|0.0|4.25|21.25|26.5|32.5"));
        QVERIFY(rows.contains("4167|ＡＢ①～|51.0|3.6|24.5|0.0|0.0|4.3|21.5|26.8|33.0"));
        QCOMPARE(queryRows(db(), "SELECT count(*) FROM Sensyu WHERE Kin IS NOT 0 OR KinP IS NOT 0"), QStringList{"0"});
    }

    void importingTwiceGivesTheSameTable()
    {
        runImport(handMade("full_venue.txt"), "01");
        const QStringList first = queryRows(db(), kAllFields);
        runImport(handMade("full_venue.txt"), "01");
        QCOMPARE(queryRows(db(), kAllFields), first);
    }

    void tableIsEmptiedWhateverTheCard_data()
    {
        QTest::addColumn<bool>("cardExists");
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<ImportResult>("result");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("missing card") << false << QByteArray() << ImportResult::CardMissing
                                      << QStringList{"Form3 open", "Form18 open", "Form3 close"};
        QTest::newRow("venue not held") << true << handMade("not_held.txt") << ImportResult::NotHeld << kNormalRun;
        QTest::newRow("no venue, no last line")
            << true << handMade("no_final_line.txt") << ImportResult::Imported << kNormalRun;
        QTest::newRow("empty card") << true << QByteArray() << ImportResult::Imported << kNormalRun;
    }
    void tableIsEmptiedWhateverTheCard()
    {
        QFETCH(bool, cardExists);
        QFETCH(QByteArray, card);
        QFETCH(ImportResult, result);
        QFETCH(QStringList, events);
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1234, 'x'), (2345, 'y')"));
        if (cardExists)
            QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), card));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        WindowLog log;
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), result);
        QCOMPARE(log.events, events);
        QCOMPARE(touban(), QStringList());
        QVERIFY(rs.isEof());
    }

    void handMadeCardsGiveWhatTheRulesGive_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<ImportResult>("result");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("short race keeps every line up to the 72nd")
            << "short_race.txt" << ImportResult::Imported << 71 << "4001"
            << "4071";
        QTest::newRow("block without its end line") << "no_block_end.txt" << ImportResult::Imported << 12 << "4001"
                                                    << "4012";
        QTest::newRow("more than 64 racers, more than 72 lines: the first 72, all kept")
            << "many_racers.txt" << ImportResult::Imported << 72 << QString::number(5000 - 72 * 11)
            << QString::number(5000 - 11);
        QTest::newRow("comma ends an item") << "comma_line.txt" << ImportResult::Imported << 4 << "4101"
                                            << "4104";
        QTest::newRow("indented racer line") << "indented.txt" << ImportResult::Imported << 2 << "4201"
                                             << "4206";
        // The block scan ends at "12BEND"; the outer scan reads on to the last line, FINALB.
        QTest::newRow("12BEND inside the block") << "bend12_inside.txt" << ImportResult::NotHeld << 6 << "4301"
                                                 << "4306";
    }
    void handMadeCardsGiveWhatTheRulesGive()
    {
        QFETCH(QString, card);
        QFETCH(ImportResult, result);
        QFETCH(int, rows);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QCOMPARE(runImport(handMade(card), "01"), result);
        const QStringList t = touban();
        QCOMPARE(t.size(), rows);
        QVERIFY(isAscending(t));
        QCOMPARE(t.first(), first);
        QCOMPARE(t.last(), last);
    }

    void cutLineStoresWhatItHolds()
    {
        runImport(handMade("comma_line.txt"), "01");
        QCOMPARE(queryRows(db(), "SELECT Touban, Gen, GenP, Touti, Boat FROM Sensyu WHERE Touban = 4104"),
                 QStringList{"4104|6.01|38.79|0.0|0.0"});
    }

    void blockMarkerIsKeptAcrossImports()
    {
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("not_held.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker), ImportResult::NotHeld);
        // An empty card reads no item, so the marker of the import before still holds.
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), QByteArray()));
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker), ImportResult::NotHeld);
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker), ImportResult::Imported);
        QCOMPARE(marker, QStringLiteral("01BEND"));
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), QByteArray()));
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker), ImportResult::Imported);
        QCOMPARE(touban(), QStringList());
    }

    // The made-up race day: a venue of six racers, a held venue whose block holds no race, and
    // venue 12 whose 72 racer lines hold 44 different racers.
    void everyVenueOfTheHandMadeRaceDay_data()
    {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<ImportResult>("result");
        QTest::addColumn<int>("rows");
        QTest::newRow("venue 23") << "23" << ImportResult::Imported << 6;
        QTest::newRow("venue 01, a block without races") << "01" << ImportResult::Imported << 0;
        QTest::newRow("venue 12") << "12" << ImportResult::Imported << 44;
        QTest::newRow("venue 03, not held") << "03" << ImportResult::NotHeld << 0;
    }
    void everyVenueOfTheHandMadeRaceDay()
    {
        QFETCH(QString, venue);
        QFETCH(ImportResult, result);
        QFETCH(int, rows);
        QCOMPARE(runImport(handMade("race_day.txt"), venue), result);
        const QStringList t = touban();
        QCOMPARE(t.size(), rows);
        QVERIFY(isAscending(t));
        QCOMPARE(queryRows(db(), "SELECT count(*) FROM Sensyu WHERE Kin = 0 AND KinP = 0 AND length(Namae) = 4"),
                 QStringList{QString::number(rows)});
    }

    // Figures as a person reads them off the made-up card: the 10.00 and 100.00 columns, the
    // code page's own characters, a newcomer's empty figures, and a racer's first entry of two.
    void handMadeRacersAsTheCardShowsThem_data()
    {
        QTest::addColumn<int>("racer");
        QTest::addColumn<QString>("row");
        QTest::newRow("ordinary line, first of two entries")
            << 4943 << "4943|青木　太|56.0|2.96|36.26|0.0|0.0|1.11|30.69|32.45|47.7";
        QTest::newRow("髙 (FB FC)") << 5084 << "5084|髙野　司|47.0|5.83|41.35|0.0|0.0|2.15|54.13|21.06|35.6";
        QTest::newRow("① (87 40)") << 3160 << "3160|①木　勇|58.0|7.52|12.6|0.0|0.0|5.14|64.65|57.52|38.46";
        QTest::newRow("national 2-rate 10.00") << 4923 << "4923|加藤　誠|57.0|7.04|10.0|0.0|0.0|7.56|59.5|25.71|31.42";
        QTest::newRow("local 2-rate 10.00") << 3931 << "3931|岡田一郎|57.0|6.83|60.16|0.0|0.0|5.5|10.0|18.7|56.72";
        QTest::newRow("local 2-rate 100.00") << 3150 << "3150|佐藤　光|53.0|6.6|33.19|0.0|0.0|7.16|100.0|52.1|40.17";
        QTest::newRow("motor 2-rate 100.00") << 3035 << "3035|田中　司|46.0|4.03|55.71|0.0|0.0|2.18|29.56|100.0|11.95";
        QTest::newRow("boat 2-rate 100.00") << 5014 << "5014|宮本　亮|51.0|6.97|54.07|0.0|0.0|8.17|55.63|57.56|100.0";
        QTest::newRow("newcomer") << 4736 << "4736|上野　翔|55.0|0.0|0.0|0.0|0.0|4.88|40.34|42.73|23.91";
    }
    void handMadeRacersAsTheCardShowsThem()
    {
        QFETCH(int, racer);
        QFETCH(QString, row);
        QCOMPARE(runImport(handMade("race_day.txt"), "12"), ImportResult::Imported);
        QCOMPARE(
            queryRows(db(),
                      QString::fromLatin1(kAllFields).replace("ORDER BY", "WHERE Touban = %1 ORDER BY").arg(racer)),
            QStringList{row});
    }

    // Every venue held on the two real cards; the counts are the different registration
    // numbers of each block's 72 racer lines.
    void everyVenueOfTheRealCards_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<int>("rows");
        const QString may = "B240520.TXT";
        const QString jan = "B240103.TXT";
        SKIP_WITHOUT_REAL_CARD(may);
        SKIP_WITHOUT_REAL_CARD(jan);
        const QList<std::pair<const char*, int>> mayVenues{{"23", 42}, {"21", 44}, {"20", 45}, {"19", 44}, {"17", 45},
                                                           {"16", 44}, {"15", 46}, {"13", 43}, {"12", 44}, {"09", 45},
                                                           {"08", 43}, {"07", 44}, {"06", 42}, {"03", 46}};
        const QList<std::pair<const char*, int>> janVenues{{"24", 48}, {"23", 46}, {"22", 46}, {"21", 43}, {"20", 44},
                                                           {"17", 44}, {"15", 43}, {"14", 44}, {"12", 45}, {"11", 45},
                                                           {"10", 0},  {"09", 44}, {"08", 42}, {"07", 43}, {"06", 43},
                                                           {"05", 42}, {"04", 45}, {"03", 44}, {"02", 49}, {"01", 48}};
        for (const auto& [venue, rows] : mayVenues)
            QTest::newRow(qPrintable(may + ' ' + venue)) << may << QString(venue) << rows;
        for (const auto& [venue, rows] : janVenues)
            QTest::newRow(qPrintable(jan + ' ' + venue)) << jan << QString(venue) << rows;
    }
    void everyVenueOfTheRealCards()
    {
        QFETCH(QString, card);
        QFETCH(QString, venue);
        QFETCH(int, rows);
        QCOMPARE(runImport(realCard(card), venue), ImportResult::Imported);
        const QStringList t = touban();
        QCOMPARE(t.size(), rows);
        QVERIFY(isAscending(t));
        QCOMPARE(queryRows(db(), "SELECT count(*) FROM Sensyu WHERE Kin = 0 AND KinP = 0 AND length(Namae) = 4"),
                 QStringList{QString::number(rows)});
    }

    void venueMissingFromTheRealCardIsNotHeld()
    {
        SKIP_WITHOUT_REAL_CARD("B240520.TXT");
        QCOMPARE(runImport(realCard("B240520.TXT"), "01"), ImportResult::NotHeld);
        QCOMPARE(touban(), QStringList());
    }

    // Figures as a person reads them off the card, the 10.00 and 100.00 columns included.
    void realRacersAsTheCardShowsThem_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<int>("racer");
        QTest::addColumn<QString>("row");
        SKIP_WITHOUT_REAL_CARD("B240520.TXT");
        SKIP_WITHOUT_REAL_CARD("B240103.TXT");
        QTest::newRow("ordinary line") << "B240520.TXT"
                                       << "23" << 4402
                                       << "4402|乙藤智史|55.0|6.01|38.79|0.0|0.0|5.54|45.83|23.38|32.43";
        QTest::newRow("boat 2-rate 100.00")
            << "B240520.TXT"
            << "03" << 4943 << "4943|八木治樹|54.0|5.58|33.33|0.0|0.0|5.0|34.29|42.86|100.0";
        QTest::newRow("motor 2-rate 100.00")
            << "B240520.TXT"
            << "03" << 5026 << "5026|安河内健|55.0|6.95|50.45|0.0|0.0|0.0|0.0|100.0|0.0";
        QTest::newRow("local 2-rate 10.00")
            << "B240520.TXT"
            << "17" << 3454 << "3454|井川大作|63.0|4.73|28.04|0.0|0.0|3.6|10.0|36.81|37.25";
        QTest::newRow("January boat 2-rate 100.00")
            << "B240103.TXT"
            << "09" << 5128 << "5128|坪井爽佑|57.0|3.07|16.22|0.0|0.0|3.38|17.32|0.0|100.0";
        QTest::newRow("national 2-rate 10.00")
            << "B240103.TXT"
            << "06" << 3591 << "3591|後藤孝義|52.0|3.28|10.0|0.0|0.0|4.39|22.89|48.41|30.56";
    }
    void realRacersAsTheCardShowsThem()
    {
        QFETCH(QString, card);
        QFETCH(QString, venue);
        QFETCH(int, racer);
        QFETCH(QString, row);
        runImport(realCard(card), venue);
        QCOMPARE(
            queryRows(db(),
                      QString::fromLatin1(kAllFields).replace("ORDER BY", "WHERE Touban = %1 ORDER BY").arg(racer)),
            QStringList{row});
    }

    void badCardsAreReadByTheRules_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QStringList>("rows");
        QRandomGenerator random(20240520);
        QByteArray noise(64 * 1024, '\0');
        for (char& c : noise)
            c = char(random.bounded(256));
        const QByteArray start = "STARTB\r\n01BBGN\r\n";
        const QByteArray end = "\r\n01BEND\r\nFINALB\r\n";
        QTest::newRow("binary bytes") << noise << QStringList{};
        QTest::newRow("binary bytes inside the block")
            << start + noise + "\r\n" + cp932(racerLine(1, 4001)) + end << QStringList{"4001|青木　太"};
        QTest::newRow("truncated double-byte character")
            << start + cp932(racerLine(1, 4001)) + "\r\n2 4002\x88" << QStringList{"4001|青木　太", "4002|\uFFFD"};
        // The table refuses a registration number that is no number: no racer named there.
        QTest::newRow("registration number that is no number")
            << start + cp932(racerLine(1, 4001).replace("4001", "12ab")) + "\r\n" + cp932(racerLine(2, 4002)) + end
            << QStringList{"4002|青木　太"};
        QTest::newRow("lone trail bytes") << QByteArray(1000, '\xff') << QStringList{};
        QTest::newRow("megabyte line") << start + QByteArray(1 << 20, 'X') + "\r\n" + cp932(racerLine(1, 4001)) + end
                                       << QStringList{"4001|青木　太"};
        QTest::newRow("megabyte racer line")
            << start + "3 4003" + QByteArray(1 << 20, '7') + end << QStringList{"4003|7777"};
        QByteArray oneLine = handMade("full_venue.txt");
        oneLine.replace("\r\n", "");
        QTest::newRow("no line ends") << oneLine << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void badCardsAreReadByTheRules()
    {
        QFETCH(QByteArray, card);
        QFETCH(QStringList, rows);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runImport(card, "01"), ImportResult::Imported);
        QVERIFY2(timer.elapsed() < 5000, "the import must not hang");
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu ORDER BY Id"), rows);
    }

    void badDatabasesAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a database") << QByteArray("this is no database\r\n").repeated(200);
        QByteArray other;
        {
            TempRoot scratch;
            const QString path = scratch.file("other.db");
            sqlite3* h = nullptr;
            sqlite3_open(path.toUtf8().constData(), &h);
            sqlite3_exec(h, "CREATE TABLE Other (x INTEGER); INSERT INTO Other VALUES (1);", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            other = readFileBytes(path);
        }
        QTest::newRow("lacks Sensyu") << other;
    }
    void badDatabasesAreLeftAlone()
    {
        QFETCH(QByteArray, file);
        QFile::remove(db());
        if (!file.isEmpty())
            QVERIFY(root->write("Ban.mdb", file));
        QCOMPARE(runImport(handMade("full_venue.txt"), "01"), ImportResult::Imported);
        QCOMPARE(QFileInfo::exists(db()), !file.isEmpty());
        QCOMPARE(root->read("Ban.mdb"), file);
        QVERIFY(!QFileInfo::exists(db() + "-journal"));
    }

    // Another program holds the file in a write transaction: the import waits for the busy
    // timeout, changes nothing and does not hang.
    void databaseHeldByAnotherProgramIsLeftAlone()
    {
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1234, 'x')"));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO Sensyu (Touban, Namae) VALUES (5678, 'y');", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runImport(handMade("full_venue.txt"), "01"), ImportResult::Imported);
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(touban(), (QStringList{"1234", "5678"}));
    }
    // Right after the import, before any re-read, the rows held are the file's own, value for
    // value and kind for kind, on every kind of table the import works on; and emptying a table
    // with a trigger on its rows deletes them one by one, so that the trigger runs for each.
    void theRowsHeldAfterTheImportAreTheFilesOwn_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("rows");
        const QByteArray columns =
            "Touban INTEGER NOT NULL UNIQUE, Namae TEXT, WT REAL, Gen REAL, GenP REAL, Kin REAL, "
            "KinP REAL, Touti REAL, ToutiP REAL, Motor REAL, Boat REAL";
        QTest::newRow("the shipped table") << QByteArray() << 40;
        QTest::newRow("not strict, no autoincrement")
            << "DROP TABLE Sensyu; CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, " + columns + ")" << 40;
        QTest::newRow("a column of its own named _rowid_")
            << "DROP TABLE Sensyu; CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, " + columns +
                   ", _rowid_ INTEGER DEFAULT 1)"
            << 40;
        QTest::newRow("a trigger on each deleted row")
            << QByteArray("CREATE TABLE Gone (Touban); CREATE TRIGGER gone AFTER DELETE ON Sensyu BEGIN "
                          "INSERT INTO Gone VALUES (old.Touban); END")
            << 40;
    }
    void theRowsHeldAfterTheImportAreTheFilesOwn()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, rows);
        if (!table.isEmpty())
            QVERIFY(execSql(db(), table.constData()));
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QString marker;
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(importRaceCard(rs, cardPath(), "01", marker), ImportResult::Imported);
            QCOMPARE(rs.rowCount(), rows);
            compareWithTheFile(rs);
            if (QTest::currentTestFailed())
                return;
        }
        // The first import's sort, the second import and its sort each empty 40 rows.
        if (table.contains("Gone"))
            QCOMPARE(queryRows(db(), "SELECT count(*) FROM Gone"), QStringList{"120"});
    }

    // The record set keeps the rows it stored in the import and a re-read reads only what may
    // have changed: it gives the table as a fresh read of the file does, also when another
    // program changed the file after the import, or a trigger changed rows beside the stores.
    void rereadAfterTheImportGivesTheFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("nothing changed") << QByteArray() << QByteArray();
        QTest::newRow("another program deletes a racer")
            << QByteArray() << QByteArray("DELETE FROM Sensyu WHERE Touban = 3001");
        QTest::newRow("another program adds a racer")
            << QByteArray() << QByteArray("INSERT INTO Sensyu (Touban, Namae) VALUES (9999, 'z')");
        QTest::newRow("another program changes a figure")
            << QByteArray() << QByteArray("UPDATE Sensyu SET WT = 99 WHERE Touban = 4326");
        QTest::newRow("a trigger renames every stored racer")
            << QByteArray("CREATE TRIGGER renamed AFTER INSERT ON Sensyu BEGIN "
                          "UPDATE Sensyu SET Namae = 'T' || new.Touban WHERE Id = new.Id; END")
            << QByteArray();
    }
    void rereadAfterTheImportGivesTheFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            QVERIFY(execSql(db(), before.constData()));
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker), ImportResult::Imported);
        if (!after.isEmpty())
            QVERIFY(execSql(db(), after.constData()));
        for (int pass = 0; pass < 2; ++pass) {
            rs.moveLast();
            QVERIFY(rs.reread());
            QCOMPARE(rs.position(), 0);
            compareWithTheFile(rs);
            if (QTest::currentTestFailed())
                return;
        }
        if (!before.isEmpty())
            QCOMPARE(rs.displayTextAt(0, 1), QStringLiteral("T3001"));
    }

    // Another program's lock of any kind: the table is as it was, and the reason told is that the
    // file is in use, never that it holds no table.
    void aLockIsToldAsInUse_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
        QTest::newRow("spilled write") << QByteArray(kSpilledWrite);
    }
    void aLockIsToldAsInUse()
    {
        QFETCH(QByteArray, hold);
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1234, 'x')"));
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, hold.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        const int waits = rs.lockWaits();
        WindowLog log;
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun + QStringList{"unchanged: ほかのプログラムが使っています"});
        rs.reread();                         // as the screen does before it tells the refusal
        QCOMPARE(rs.lockWaits() - waits, 1); // one wait for the lock, not one for each step
        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(touban(), QStringList{"1234"});
    }

    // The data root takes no new file (immutable: even root cannot make the journal there), or
    // Ban.mdb itself cannot be written: the import and the sort change nothing and tell which.
    void aFileOrFolderThatCannotBeWrittenIsToldAsSuch_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("why");
        QTest::newRow("the folder immutable") << true << QStringLiteral("ファイルのあるフォルダに書き込めません");
        QTest::newRow("the file immutable") << false << QStringLiteral("書き込む権限がありません");
    }
    void aFileOrFolderThatCannotBeWrittenIsToldAsSuch()
    {
        QFETCH(bool, folder);
        QFETCH(QString, why);
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1234, 'x'), (1111, 'y')"));
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        const QString locked = folder ? root->path() : db();
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            QSKIP("chattr +i is not allowed here");
        auto unlock = qScopeGuard([&] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked}); });
        RecordSet rs;
        QVERIFY(rs.open(db()));
        WindowLog log;
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun + QStringList{"unchanged: " + why});
        QVERIFY(!sortRacers(rs));
        QCOMPARE(reasonText(tableFailureReason(rs)), why);
        unlock.dismiss();
        QCOMPARE(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked}), 0);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QVERIFY(!QFileInfo::exists(db() + "-journal"));
    }

    // Another program begins a read while the import runs and still holds it when the import
    // commits: the commit fails, the table is as before (also to a third program, while the
    // reader still holds it), the rows held are the file's, and the next import goes through.
    void aCommitHeldBackByAReaderLeavesTheTable()
    {
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1234, 'x'), (1111, 'y')"));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        struct ReaderAtTheSort : WindowLog {
            QString path;
            bool hold = true;
            sqlite3* reader = nullptr;
            void sortStarted() override
            {
                WindowLog::sortStarted();
                if (!hold)
                    return;
                sqlite3_open_v2(path.toUtf8().constData(), &reader, SQLITE_OPEN_READWRITE, nullptr);
                sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Sensyu;", nullptr, nullptr, nullptr);
            }
        } log;
        log.path = db();
        auto closeReader = qScopeGuard([&] { sqlite3_close(log.reader); });
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun + QStringList{"unchanged: ほかのプログラムが使っています"});
        QVERIFY(log.reader);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(sqlite3_exec(log.reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(rs.rowCount(), 2);
        compareWithTheFile(rs);

        log.events.clear();
        sqlite3_close(log.reader);
        log.reader = nullptr;
        log.hold = false;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun);
        QCOMPARE(touban().size(), 40);
    }

    // A Sensyu without the shape the import relies on is refused before anything is changed, with
    // its shape as the reason; another program's column that a new row may leave empty is no
    // hindrance.
    void tableOfAnotherShape_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another program's NOT NULL column without default")
            << sensyuWith("Id INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER NOT NULL UNIQUE", ", Owner TEXT NOT NULL")
            << true;
        QTest::newRow("Touban not unique") << sensyuWith("Id INTEGER PRIMARY KEY", "INTEGER NOT NULL") << true;
        QTest::newRow("Gen as text")
            << sensyuWith("Id INTEGER PRIMARY KEY", "INTEGER NOT NULL UNIQUE").replace("Gen REAL", "Gen TEXT") << true;
        QTest::newRow("another program's nullable column")
            << sensyuWith("Id INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER NOT NULL UNIQUE", ", Owner TEXT") << false;
        QTest::newRow("another program's NOT NULL column with a default")
            << sensyuWith("Id INTEGER PRIMARY KEY", "INTEGER NOT NULL UNIQUE", ", Owner TEXT NOT NULL DEFAULT 'z'")
            << false;
    }
    void tableOfAnotherShape()
    {
        QFETCH(QString, schema);
        QFETCH(bool, refused);
        QVERIFY(execSql(db(), schema + (schema.contains("Owner") ? "INSERT INTO Sensyu (Touban, Namae, Owner) VALUES "
                                                                   "(1234, 'x', 'o')"
                                                                 : "INSERT INTO Sensyu (Touban, Namae) VALUES "
                                                                   "(1234, 'x')")));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QStringList events;
        QCOMPARE(runImport(handMade("full_venue.txt"), "01", &events), ImportResult::Imported);
        if (refused) {
            QCOMPARE(events, kNormalRun + QStringList{"unchanged: [Sensyu]の表の形が違います"});
            QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        } else {
            QCOMPARE(events, kNormalRun);
            const QStringList t = touban();
            QCOMPARE(t.size(), 40);
            QVERIFY(isAscending(t));
        }
    }

    // A table on which the import's own INSERT cannot store a row (no rowid, an Id beside the
    // rowid, a view, a field the import leaves empty made NOT NULL, a uniqueness two racers
    // break) is refused before it is emptied: its 45 racers stay, and its shape is the reason.
    void aTableThatCannotTakeANewRowKeepsItsRacers_data()
    {
        QTest::addColumn<QString>("script");
        for (const auto& [name, script] : sensyu_shapes::refused())
            QTest::newRow(name) << script;
    }
    void aTableThatCannotTakeANewRowKeepsItsRacers()
    {
        QFETCH(QString, script);
        QVERIFY(execSql(db(), script));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Touban");
        QCOMPARE(before.size(), 45);
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        WindowLog log;
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun + QStringList{"unchanged: [Sensyu]の表の形が違います"});
        QCOMPARE(tableFailureReason(rs), FailureReason::WrongShape);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Touban"), before);
        QVERIFY(rs.reread());
        QCOMPARE(rs.rowCount(), 45);
    }

    // A table of the program's shape that refuses a row or a delete of the import (another
    // program's unique column with a default, a CHECK, a trigger): the whole import is undone, the
    // 45 racers stay as they were, and SQLite's words are the reason, after the normal windows.
    void aRefusalOfTheTableUndoesTheWholeImport_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("cardExists");
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (t.import)
                QTest::newRow(t.name) << t.script << t.said << true;
        }
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (t.deleteAll)
                QTest::newRow(qPrintable(QStringLiteral("no card, ") + t.name)) << t.script << t.said << false;
        }
    }
    void aRefusalOfTheTableUndoesTheWholeImport()
    {
        QFETCH(QString, script);
        QFETCH(QString, said);
        QFETCH(bool, cardExists);
        QVERIFY(execSql(db(), script));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QCOMPARE(before.size(), 45);
        if (cardExists)
            QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        WindowLog log;
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log),
                 cardExists ? ImportResult::Imported : ImportResult::CardMissing);
        const QStringList windows = cardExists ? kNormalRun : QStringList{"Form3 open", "Form18 open", "Form3 close"};
        QCOMPARE(log.events, windows + QStringList{"unchanged: [Sensyu]の表が変更を受け付けません（" + said + "）"});
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(rs.rowCount(), 45);
        compareWithTheFile(rs);
    }

    // A row that a trigger of another program stored (for the card's first racer, as the import
    // leaves Kin empty: not again in the sort) holds a number the card names later: SQLite refuses
    // the card's racer by Touban's uniqueness, yet the card never stored that racer, so the import
    // is undone rather than lose the card's figures of that racer.
    void aNumberTakenByAnotherProgramsRowIsNoRepeatOfTheCard()
    {
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1111, 'a'); "
                              "CREATE TRIGGER Also AFTER INSERT ON Sensyu WHEN NEW.Touban = 3001 AND NEW.Kin IS NULL "
                              "BEGIN INSERT INTO Sensyu (Touban, Namae) VALUES (4962, 'other'); END;"));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QStringList events;
        QCOMPARE(runImport(handMade("full_venue.txt"), "01", &events), ImportResult::Imported);
        QCOMPARE(events, kNormalRun + QStringList{"unchanged: [Sensyu]の表が変更を受け付けません（UNIQUE constraint "
                                                  "failed: Sensyu.Touban）"});
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
    }

    // The shape is looked at again once another program has changed the schema since the last import.
    void aShapeChangedBetweenImportsIsSeen()
    {
        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        WindowLog log;
        QString marker;
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun);
        QVERIFY(
            execSql(db(), "DROP INDEX Touban; ALTER TABLE Sensyu RENAME TO Old; " +
                              sensyuWith("Id INTEGER PRIMARY KEY", "INTEGER NOT NULL").remove("DROP TABLE Sensyu; ") +
                              "INSERT INTO Sensyu SELECT * FROM Old; DROP TABLE Old;"));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QCOMPARE(before.size(), 40);
        log.events.clear();
        QCOMPARE(importRaceCard(rs, cardPath(), "01", marker, &log), ImportResult::Imported);
        QCOMPARE(log.events, kNormalRun + QStringList{"unchanged: [Sensyu]の表の形が違います"});
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
    }

    // Another data control holds a row pending (an edit, or a delete of the row it shows) while
    // the import empties the table and fills it anew, also in a table that gives freed Ids again:
    // the pending store or delete is refused as a gone row and the racer now there is untouched.
    void aPendingRowOfAnotherControlNeverReachesAnImportedRacer_data()
    {
        QTest::addColumn<bool>("autoincrement");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("shipped table, store") << true << false;
        QTest::newRow("shipped table, delete") << true << true;
        QTest::newRow("Ids given again, store") << false << false;
        QTest::newRow("Ids given again, delete") << false << true;
    }
    void aPendingRowOfAnotherControlNeverReachesAnImportedRacer()
    {
        QFETCH(bool, autoincrement);
        QFETCH(bool, deleting);
        if (!autoincrement)
            QVERIFY(execSql(db(), sensyuWith("Id INTEGER PRIMARY KEY", "INTEGER NOT NULL UNIQUE") +
                                      "CREATE INDEX Touban ON Sensyu (Touban);"));
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae) VALUES (1111, 'Ａ'), (2222, 'Ｂ')"));
        RecordSet list;
        QVERIFY(list.open(db()));
        QVERIFY(list.moveFirst());
        const QString heldId = queryRows(db(), "SELECT Id FROM Sensyu WHERE Touban = 1111").value(0);
        if (!deleting)
            QVERIFY(list.setField(u"Boat", QStringLiteral("45")));

        QVERIFY(root->write(QStringLiteral("ZiZeziZedo/Ban.txt"), handMade("full_venue.txt")));
        RecordSet main;
        QVERIFY(main.open(db()));
        QString marker;
        QCOMPARE(importRaceCard(main, cardPath(), "01", marker), ImportResult::Imported);
        const QStringList imported = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QCOMPARE(imported.size(), 40);
        if (!autoincrement) // the Id that the other control read now holds an imported racer
            QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu WHERE Id = " + heldId), QStringList{"3001"});

        QVERIFY(!(deleting ? list.deleteCurrent() : list.store()));
        QVERIFY(list.rowGone());
        QCOMPARE(tableFailureReason(list), FailureReason::RowGone);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), imported);
    }
};

QTEST_GUILESS_MAIN(ImportTest)
#include "import_test.moc"
