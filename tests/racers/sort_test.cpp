#include "common/leading_number.h"
#include "db/record_set.h"
#include "racers/racer_table.h"
#include "racers/sort.h"
#include "support/sensyu_shapes.h"
#include "support/test_support.h"

#include <QRandomGenerator>

#include <cstring>
#include <limits>

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Sensyu made anew with the given columns after Id (the eleven fields are always there).
QString sensyuWith(const QString& id, const QString& touban, const QString& extra = QString())
{
    return QStringLiteral("DROP TABLE Sensyu; CREATE TABLE Sensyu (%1, Touban %2, Namae TEXT, WT REAL, Gen REAL, "
                          "GenP REAL, Kin REAL, KinP REAL, Touti REAL, ToutiP REAL, Motor REAL, Boat REAL%3);")
        .arg(id, touban, extra);
}

// A double's bits as hex, so that a comparison tells 0 from -0 and every last bit.
QString bitsOf(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return QString::number(bits, 16);
}

} // namespace

class SortTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempRoot> root;
    QString db() const { return root->file(QStringLiteral("Ban.mdb")); }
    QStringList touban() const { return queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"); }

    void insert(const QList<int>& numbers)
    {
        for (int t : numbers)
            QVERIFY(execSql(db(),
                            QStringLiteral("INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (%1, 'n%1', %1.5)").arg(t)));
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

    void rowsComeBackInAscendingOrder_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("highest, lowest, middle") << QList<int>{4444, 1111, 3333};
        QTest::newRow("already ascending") << QList<int>{1111, 3333, 4444};
        QTest::newRow("one row") << QList<int>{2024};
        QList<int> full;
        for (int i = 0; i < 64; ++i)
            full << 9000 - i * 97;
        QTest::newRow("exactly 64 rows") << full;
        QList<int> more;
        for (int i = 0; i < 100; ++i)
            more << 1000 + (i * 37 % 100) * 13;
        QTest::newRow("more than 64 rows, none lost") << more;
        QTest::newRow("empty table") << QList<int>{};
    }
    void rowsComeBackInAscendingOrder()
    {
        QFETCH(QList<int>, stored);
        insert(stored);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(sortRacers(rs));
        QList<int> sorted = stored;
        std::sort(sorted.begin(), sorted.end());
        QStringList expected;
        for (int t : sorted)
            expected << QStringLiteral("%1|n%1|%1.5").arg(t);
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae, Gen FROM Sensyu ORDER BY Id"), expected);
        QCOMPARE(rs.rowCount(), int(sorted.size()));
    }

    // Every value passes through its displayed text: empty comes back 0, rates and names as shown.
    void valuesPassThroughTheirDisplayedTexts()
    {
        QVERIFY(execSql(db(),
                        "INSERT INTO Sensyu (Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat) "
                        "VALUES (4402, '後藤　浩', 55, 6.54, 38.79, NULL, NULL, 10, 45.83, 100, 0.5), "
                        "(3001, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(sortRacers(rs));
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat "
                                 "FROM Sensyu ORDER BY Id"),
                 (QStringList{"3001|NULL|0.0|0.0|0.0|0.0|0.0|0.0|0.0|0.0|0.0",
                              "4402|後藤　浩|55.0|6.54|38.79|0.0|0.0|10.0|45.83|100.0|0.5"}));
    }

    void rowWithoutRegistrationNumberIsDropped()
    {
        insert({3333, 0, 1111});
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(sortRacers(rs));
        QCOMPARE(touban(), (QStringList{"1111", "3333"}));
    }

    void pendingEditIsStoredAndSorted()
    {
        insert({3333, 1111});
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(rs.setField(u"Touban", "5555")); // the first row, as typed into its box
        QVERIFY(sortRacers(rs));
        QCOMPARE(touban(), (QStringList{"1111", "5555"}));
    }

    // A pending row the table refuses stops the sort before anything is changed; the row stays
    // pending as typed.
    void refusedPendingRowChangesNothing()
    {
        insert({3333, 1111});
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(rs.moveLast());
        QVERIFY(rs.setField(u"Touban", "3333"));
        QVERIFY(!sortRacers(rs));
        QVERIFY(rs.isPending());
        QCOMPARE(rs.displayText(u"Touban"), QStringLiteral("3333"));
        QCOMPARE(touban(), (QStringList{"3333", "1111"}));
    }

    void databaseHeldByAnotherProgramIsLeftAlone()
    {
        insert({3333, 1111});
        RecordSet rs;
        QVERIFY(rs.open(db()));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM Sensyu WHERE Touban = 3333;", nullptr, nullptr, nullptr),
            SQLITE_OK);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!sortRacers(rs));
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(touban(), (QStringList{"3333", "1111"}));
    }

    // Another program's lock of any kind: nothing changes, the reason is that the file is in use,
    // and the lock is waited for once.
    void aLockIsToldAsInUse_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
        QTest::newRow("spilled write") << QByteArray("PRAGMA cache_size = 10; BEGIN; "
                                                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                                     "WHERE x < 3000) INSERT INTO Sensyu (Touban, Namae) "
                                                     "SELECT 10000 + x, hex(randomblob(500)) FROM n;");
    }
    void aLockIsToldAsInUse()
    {
        QFETCH(QByteArray, hold);
        insert({3333, 1111});
        RecordSet rs;
        QVERIFY(rs.open(db()));
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, hold.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        const int waits = rs.lockWaits();
        QVERIFY(!sortRacers(rs));
        QCOMPARE(tableFailureReason(rs), FailureReason::InUse);
        rs.reread();                         // as the screen does before it tells the refusal
        QCOMPARE(rs.lockWaits() - waits, 1); // one wait for the lock, not one for each step
        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(touban(), (QStringList{"3333", "1111"}));
    }

    // Columns of other programs go with their rows, their values and kinds as they were; the
    // program's own fields are rewritten as ever.
    void otherProgramsColumnsMoveWithTheirRows()
    {
        QVERIFY(execSql(db(), "ALTER TABLE Sensyu ADD COLUMN Note TEXT; "
                              "ALTER TABLE Sensyu ADD COLUMN Flag INTEGER NOT NULL DEFAULT 7; "
                              "ALTER TABLE Sensyu ADD COLUMN Raw ANY; "
                              "INSERT INTO Sensyu (Touban, Namae, Gen, Note, Flag, Raw) VALUES "
                              "(4444, 'd', NULL, 'fourth', 4, x'04'), (1111, 'a', 6.54, ' 01 ', 1, 1.5), "
                              "(3333, 'c', 2, NULL, 3, 'text')"));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(sortRacers(rs));
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae, Gen, Kin, Note, Flag, quote(Raw), typeof(Raw) "
                                 "FROM Sensyu ORDER BY Id"),
                 (QStringList{"1111|a|6.54|0.0| 01 |1|1.5|real", "3333|c|2.0|0.0|NULL|3|'text'|text",
                              "4444|d|0.0|0.0|fourth|4|X'04'|blob"}));
    }

    // A Sensyu without the shape the sort relies on is left exactly as it was, and the reason is
    // its shape.
    void tableOfAnotherShapeIsLeftAlone_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("rows");
        QTest::newRow("another program's NOT NULL column without default")
            << sensyuWith("Id INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER NOT NULL UNIQUE", ", Owner TEXT NOT NULL")
            << "INSERT INTO Sensyu (Touban, Namae, Owner) VALUES (3333, 'c', 'x'), (1111, 'a', 'y')";
        QTest::newRow("Touban not unique") << sensyuWith("Id INTEGER PRIMARY KEY", "INTEGER NOT NULL")
                                           << "INSERT INTO Sensyu (Touban, Namae) VALUES (3333, 'c'), (1111, 'a'), "
                                              "(3333, 'c2')";
        QTest::newRow("no Id") << sensyuWith("Nr INTEGER PRIMARY KEY", "INTEGER NOT NULL UNIQUE")
                               << "INSERT INTO Sensyu (Touban, Namae) VALUES (3333, 'c'), (1111, 'a')";
    }
    void tableOfAnotherShapeIsLeftAlone()
    {
        QFETCH(QString, schema);
        QFETCH(QString, rows);
        QVERIFY(execSql(db(), schema + rows));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY rowid");
        RecordSet rs;
        rs.open(db());
        QVERIFY(!sortRacers(rs));
        QCOMPARE(tableFailureReason(rs), FailureReason::WrongShape);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY rowid"), before);
    }

    // A table on which the sort's own INSERT cannot store a row is refused before it is emptied:
    // its 45 racers stay as they were, and its shape is the reason.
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
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QCOMPARE(before.size(), 45);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(!sortRacers(rs));
        QCOMPARE(tableFailureReason(rs), FailureReason::WrongShape);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(rs.rowCount(), 45);
    }

    // A table of the program's shape that refuses a delete or a row the sort writes back (a
    // CHECK that the 0 of an empty field breaks, a trigger): nothing is sorted, the 45 racers stay
    // as they were, and SQLite's words are the reason.
    void aRefusalOfTheTableUndoesTheWholeSort_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("said");
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (t.sort)
                QTest::newRow(t.name) << t.script << t.said;
        }
    }
    void aRefusalOfTheTableUndoesTheWholeSort()
    {
        QFETCH(QString, script);
        QFETCH(QString, said);
        QVERIFY(execSql(db(), script));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        QCOMPARE(before.size(), 45);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(!sortRacers(rs));
        QCOMPARE(tableFailureText(rs), "[Sensyu]の表が変更を受け付けません（" + said + "）");
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(rs.rowCount(), 45);
    }

    // The tables that refuse only the import's rows are sorted as ever.
    void aTableThatRefusesOnlyTheImportsRowsIsSorted_data()
    {
        QTest::addColumn<QString>("script");
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (!t.sort)
                QTest::newRow(t.name) << t.script;
        }
    }
    void aTableThatRefusesOnlyTheImportsRowsIsSorted()
    {
        QFETCH(QString, script);
        QVERIFY(execSql(db(), script));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(sortRacers(rs));
        const QStringList t = touban();
        QCOMPARE(t.size(), 45);
        QCOMPARE(t.first(), QStringLiteral("4955"));
        QCOMPARE(t.last(), QStringLiteral("4999"));
    }

    // The sort writes back each number as the leading number of its displayed text; the shortcut
    // that skips making the text must give the very same double, sign and last bit included.
    void displayedNumberIsThatOfTheDisplayedText_data()
    {
        QTest::addColumn<QVariant>("value");
        const double kMin = std::numeric_limits<double>::denorm_min();
        const QList<QPair<const char*, QVariant>> cases = {
            {"no value", QVariant()},
            {"null", QVariant(QMetaType(QMetaType::Double))},
            {"zero", QVariant(0.0)},
            {"negative zero", QVariant(-0.0)},
            {"whole", QVariant(52.0)},
            {"negative whole", QVariant(-4321.0)},
            {"rate", QVariant(6.54)},
            {"sum that shows as 0.3", QVariant(0.1 + 0.2)},
            {"more digits than shown", QVariant(1.234567890123456789)},
            {"just under 1e15", QVariant(999999999999999.0)},
            {"whole at 1e15", QVariant(1e15)},
            {"large fraction", QVariant(123456789012345.67)},
            {"tie at the 15th digit, rounded up when shown", QVariant(100000000000000.5)},
            {"tie at the 15th digit, even below", QVariant(578394795553972.5)},
            {"large", QVariant(1.5e300)},
            {"largest", QVariant(std::numeric_limits<double>::max())},
            {"small", QVariant(1e-5)},
            {"smallest normal", QVariant(std::numeric_limits<double>::min())},
            {"subnormal", QVariant(kMin * 12345)},
            {"smallest subnormal", QVariant(kMin)},
            {"infinity", QVariant(std::numeric_limits<double>::infinity())},
            {"negative infinity", QVariant(-std::numeric_limits<double>::infinity())},
            {"integer", QVariant(qlonglong(4321))},
            {"negative integer", QVariant(qlonglong(-7))},
            {"integer past 2^53", QVariant(qlonglong(9007199254740993LL))},
            {"largest integer", QVariant(std::numeric_limits<qlonglong>::max())},
            {"text", QVariant(QStringLiteral(" 12abc"))},
            {"text of no number", QVariant(QStringLiteral("xx"))},
            {"blob", QVariant(QByteArray("3.5"))},
        };
        for (const auto& [name, value] : cases)
            QTest::newRow(name) << value;
    }
    void displayedNumberIsThatOfTheDisplayedText()
    {
        QFETCH(QVariant, value);
        QCOMPARE(bitsOf(displayedNumber(value)), bitsOf(leadingNumber(RecordSet::displayTextOf(value))));
    }
    void displayedNumberOfRandomValues()
    {
        QRandomGenerator random(15);
        for (int i = 0; i < 20000; ++i) {
            const quint64 bits = random.generate64();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            const double rate = double(random.bounded(100000)) / 100.0 + random.generateDouble() * 1e-9;
            for (const double d : {any, rate, std::trunc(rate)}) {
                const QVariant value(d);
                QCOMPARE(bitsOf(displayedNumber(value)), bitsOf(leadingNumber(RecordSet::displayTextOf(value))));
            }
        }
    }

    // The order goes by the registration number as single precision: two numbers that are one
    // key there keep the order they were stored in.
    void orderKeepsRowsOfEqualKeysInTheirOrder()
    {
        insert({16777217, 10, 16777216}); // 2^24 + 1 and 2^24 are one single-precision key
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(sortRacers(rs));
        QCOMPARE(touban(), (QStringList{"10", "16777217", "16777216"}));
    }
};

QTEST_GUILESS_MAIN(SortTest)
#include "sort_test.moc"
