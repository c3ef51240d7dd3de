#include "db/record_set.h"
#include "support/test_support.h"

#include <QtTest>

class RecordSetTest : public QObject {
    Q_OBJECT
    TempRoot root;
    QString db() const { return root.file(QStringLiteral("Ban.mdb")); }

    bool addRow(RecordSet& rs, const QVariant& touban, const QString& name = QStringLiteral("名前"))
    {
        rs.addNew();
        rs.setField(u"touban", touban);
        rs.setField(u"Namae", name);
        const bool ok = rs.store();
        if (!ok)
            rs.cancelUpdate();
        return ok;
    }

    // A second connection, as another program holds the file.
    struct Other {
        sqlite3* db = nullptr;
        explicit Other(const QString& path)
        {
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        }
        ~Other() { sqlite3_close(db); }
        int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    };
    QStringList rowsHeld(const RecordSet& rs) const
    {
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << rs.displayTextAt(r, 0) + u'|' + rs.displayTextAt(r, 1);
        return rows;
    }

private slots:
    // Every wait below runs out: a short one keeps the suite quick, through the program's own setting.
    void initTestCase() { RecordSet::setBusyTimeout(100); }
    void cleanupTestCase() { RecordSet::setBusyTimeout(RecordSet::kDefaultBusyTimeoutMs); }
    void init() { QVERIFY(root.installDatabase()); }

    void emptyTableIsAtEndAtOnce()
    {
        RecordSet rs;
        QVERIFY(!rs.open(db()) || rs.rowCount() == 0);
        QVERIFY(rs.isEof());
        QVERIFY(!rs.hasCurrent());
        QVERIFY(!rs.moveFirst());
        QVERIFY(rs.isEof());
    }

    void scanFollowsTheOrderOfStoring()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        for (int t : {4444, 1111, 3333})
            QVERIFY(addRow(rs, QString::number(t)));
        RecordSet other;
        QVERIFY(other.open(db()));
        QStringList seen;
        for (other.moveFirst(); !other.isEof(); other.moveNext())
            seen << other.displayText(u"Touban");
        QCOMPARE(seen, (QStringList{"4444", "1111", "3333"}));
        QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"), (QStringList{"4444", "1111", "3333"}));
    }

    void tableRefusesBadRowsAndWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("repeated Touban") << "Touban" << QVariant("1234");
        QTest::newRow("blank Touban") << "Touban" << QVariant(" ");
        QTest::newRow("empty Touban") << "Touban" << QVariant("");
        QTest::newRow("fractional Touban") << "Touban" << QVariant(6.45);
        QTest::newRow("text in a number field") << "Gen" << QVariant("abc");
        QTest::newRow("slash in a number field") << "WT" << QVariant("6/5");
    }
    void tableRefusesBadRowsAndWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1234", QStringLiteral("最初")));
        rs.addNew();
        rs.setField(u"Touban", field == "Touban" ? value : QVariant("2222"));
        if (field != "Touban")
            rs.setField(field, value);
        QVERIFY(!rs.store());
        QVERIFY(rs.isPending()); // what was typed stays
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu"), QStringList{"1234|最初"});
    }

    void numberTextsAreConverted()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        rs.addNew();
        rs.setField(u"TOUBAN", " 4321 ");
        rs.setField(u"gen", "6.45");
        rs.setField(u"WT", " 52 ");
        rs.setField(u"Kin", "");
        rs.setField(u"Namae", QStringLiteral("峰　竜太"));
        QVERIFY(rs.store());
        QCOMPARE(rs.displayText(u"Gen"), QStringLiteral("6.45"));
        QCOMPARE(rs.displayText(u"WT"), QStringLiteral("52"));
        QCOMPARE(rs.displayText(u"Kin"), QString());
        QCOMPARE(queryRows(db(), "SELECT Touban, typeof(Touban), Gen, typeof(Kin), Namae FROM Sensyu"),
                 QStringList{QStringLiteral("4321|integer|6.45|null|峰　竜太")});
    }

    void movingOffAnEditedRowStoresIt()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1"));
        QVERIFY(addRow(rs, "2"));
        QVERIFY(rs.moveFirst());
        rs.setField(u"Gen", "7.5");
        QVERIFY(rs.moveNext());
        QCOMPARE(queryRows(db(), "SELECT Gen FROM Sensyu WHERE Touban = 1"), QStringList{"7.5"});
        // A refused edit keeps the row current and pending.
        rs.setField(u"Touban", "1");
        QVERIFY(!rs.moveFirst());
        QVERIFY(rs.isPending());
        QCOMPARE(rs.displayText(u"Touban"), QStringLiteral("1"));
        rs.cancelUpdate();
        QCOMPARE(rs.displayText(u"Touban"), QStringLiteral("2"));
    }

    void anEditKeepsWhatAnotherConnectionChangedMeanwhile()
    {
        RecordSet main, correction;
        QVERIFY(main.open(db()));
        QVERIFY(addRow(main, "1"));
        QVERIFY(correction.open(db()));
        QVERIFY(correction.setField(u"Kin", "6.5"));
        QVERIFY(correction.moveFirst()); // stores the edit
        // The first record set still holds the row as it read it, and now changes another field.
        QVERIFY(main.moveFirst());
        QVERIFY(main.setField(u"Gen", "5.5"));
        QVERIFY(main.moveFirst());
        QCOMPARE(queryRows(db(), "SELECT Gen, Kin FROM Sensyu"), QStringList{"5.5|6.5"});
    }

    void untouchedNewRowIsDroppedOnMove()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1"));
        rs.addNew();
        QVERIFY(!rs.store()); // no Touban: refused, stays open
        QVERIFY(rs.isPending());
        QVERIFY(rs.moveFirst());
        QCOMPARE(rs.rowCount(), 1);
    }

    void deleteLeavesNoCurrentUntilTheNextMove()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        for (int t : {1, 2, 3})
            QVERIFY(addRow(rs, QString::number(t)));
        QVERIFY(rs.moveFirst());
        QVERIFY(rs.deleteCurrent());
        QVERIFY(!rs.hasCurrent());
        QVERIFY(!rs.field(u"Touban").isValid());
        QVERIFY(rs.moveNext());
        QCOMPARE(rs.displayText(u"Touban"), QStringLiteral("2"));
        // Emptying loop: delete, next, until the end.
        rs.moveFirst();
        while (!rs.isEof()) {
            rs.deleteCurrent();
            rs.moveNext();
        }
        QCOMPARE(rs.rowCount(), 0);
        QCOMPARE(queryRows(db(), "SELECT count(*) FROM Sensyu"), QStringList{"0"});
    }

    void seekFindsTheNumberOrSaysNoMatch()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        for (int t : {10, 20, 30})
            QVERIFY(addRow(rs, QString::number(t)));
        QVERIFY(rs.seek(20.0f));
        QVERIFY(!rs.noMatch());
        QCOMPARE(rs.displayText(u"Touban"), QStringLiteral("20"));
        QVERIFY(!rs.seek(12.5f));
        QVERIFY(rs.noMatch());
    }

    void rereadSeesOtherConnections()
    {
        RecordSet a, b;
        QVERIFY(a.open(db()));
        QVERIFY(b.open(db()));
        QVERIFY(addRow(a, "77"));
        QCOMPARE(b.rowCount(), 0);
        QVERIFY(b.reread());
        QCOMPARE(b.rowCount(), 1);
        QCOMPARE(b.displayText(u"Touban"), QStringLiteral("77"));
    }

    void batchCommitsOnceAndKeepsRefusalsApart()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        rs.beginBatch();
        QVERIFY(addRow(rs, "1"));
        QVERIFY(!addRow(rs, "1"));
        QVERIFY(addRow(rs, "2"));
        QVERIFY(rs.commitBatch());
        QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"), (QStringList{"1", "2"}));
    }

    void aRefusalTellsSQLitesExtendedCodeAndTheNextStoreWorks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("repeated Touban") << "Touban" << QVariant("1234") << SQLITE_CONSTRAINT_UNIQUE;
        QTest::newRow("blank Touban") << "Touban" << QVariant(" ") << SQLITE_CONSTRAINT_NOTNULL;
        QTest::newRow("text in a number field") << "Gen" << QVariant("abc") << SQLITE_CONSTRAINT_DATATYPE;
    }
    void aRefusalTellsSQLitesExtendedCodeAndTheNextStoreWorks()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, code);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1234"));
        for (int round = 0; round < 2; ++round) { // a second time on the statement the first one used
            rs.addNew();
            rs.setField(u"Touban", "2222");
            rs.setField(field, value);
            QVERIFY(!rs.store());
            QCOMPARE(rs.lastErrorCode(), code);
            rs.cancelUpdate();
        }
        QVERIFY(addRow(rs, " 3333 "));
        QCOMPARE(rs.displayText(u"Touban"), QStringLiteral("3333"));
        QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"), (QStringList{"1234", "3333"}));
    }

    void anEditShowsTheStoredValuesOrFailsWhenTheRowIsGone()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1"));
        QVERIFY(addRow(rs, "2"));
        QVERIFY(rs.moveFirst());
        QVERIFY(rs.setField(u"Gen", " 6.50 "));
        QVERIFY(rs.store());
        QCOMPARE(rs.displayText(u"Gen"), QStringLiteral("6.5"));
        QVERIFY(execSql(db(), "DELETE FROM Sensyu WHERE Touban = 1"));
        QVERIFY(rs.setField(u"Gen", "7"));
        QVERIFY(!rs.store());
        QVERIFY(rs.isPending());
        QCOMPARE(rs.lastErrorCode(), 0);
        QCOMPARE(queryRows(db(), "SELECT Touban, Gen FROM Sensyu"), QStringList{"2|NULL"});
    }

    // Another program holds the file: a write lock, an exclusive lock, or a write whose pages spilled
    // into the file. The batch does not begin, nothing within it reaches the file (no store or
    // delete row by row), its end reports the failure, and the reason stays SQLite's busy.
    void aFileHeldByAnotherProgramEndsTheBatch_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<FailureReason>("schema"); // what the schema read says meanwhile
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE") << FailureReason::None;
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE") << FailureReason::InUse;
        QTest::newRow("spilled write") << QByteArray("PRAGMA cache_size = 10; BEGIN; "
                                                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                                     "WHERE x < 3000) INSERT INTO Sensyu (Touban, Namae) "
                                                     "SELECT 10000 + x, hex(randomblob(500)) FROM n;")
                                       << FailureReason::InUse;
    }
    void aFileHeldByAnotherProgramEndsTheBatch()
    {
        QFETCH(QByteArray, hold);
        QFETCH(FailureReason, schema);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1"));
        QVERIFY(addRow(rs, "2"));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(db().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, hold.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        rs.beginBatch();
        QVERIFY(!rs.batchActive());
        QCOMPARE(rs.lastErrorCode() & 0xff, SQLITE_BUSY);
        QCOMPARE(rs.tableFault(), schema); // never "no table"
        QVERIFY(rs.moveFirst());
        QVERIFY(!rs.deleteCurrent());
        QVERIFY(!addRow(rs, "3"));
        QVERIFY(!rs.commitBatch());
        QCOMPARE(rs.lastErrorCode() & 0xff, SQLITE_BUSY);
        QCOMPARE(rs.rowCount(), 2);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        // Once the other program is gone the next batch works, nested ones included.
        rs.beginBatch();
        rs.beginBatch();
        QVERIFY(rs.batchActive());
        QVERIFY(addRow(rs, "5"));
        QVERIFY(rs.commitBatch());
        QVERIFY(rs.commitBatch());
        QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"), (QStringList{"1", "2", "5"}));
    }

    // A batch refused for another program's lock, or whose commit another program's read holds
    // back, waits for it once: the reading and telling that follow (the reason, the rows read
    // again, as often as the screens do) do not wait a second time. The next store of the user's
    // waits again.
    void aRefusedBatchWaitsOnce_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<bool>("atCommit"); // the hold is taken once the batch has begun
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE") << false;
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE") << false;
        QTest::newRow("spilled write") << QByteArray("PRAGMA cache_size = 10; BEGIN; "
                                                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                                     "WHERE x < 3000) INSERT INTO Sensyu (Touban, Namae) "
                                                     "SELECT 10000 + x, hex(randomblob(500)) FROM n;")
                                       << false;
        QTest::newRow("a read at the commit") << QByteArray("BEGIN; SELECT count(*) FROM Sensyu;") << true;
    }
    void aRefusedBatchWaitsOnce()
    {
        QFETCH(QByteArray, hold);
        QFETCH(bool, atCommit);
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1"));
        Other other(db());
        if (!atCommit)
            QCOMPARE(other.exec(hold.constData()), SQLITE_OK);
        const int waits = rs.lockWaits();
        rs.beginBatch();
        QCOMPARE(rs.batchActive(), atCommit);
        if (atCommit) {
            QVERIFY(addRow(rs, "2"));
            QCOMPARE(other.exec(hold.constData()), SQLITE_OK);
        }
        QVERIFY(!rs.commitBatch());
        QCOMPARE(rs.lastErrorCode() & 0xff, SQLITE_BUSY);
        rs.tableFault();
        rs.reread();
        rs.reread();
        QCOMPARE(rs.lockWaits() - waits, 1);
        QVERIFY(!addRow(rs, "3"));
        QCOMPARE(rs.lockWaits() - waits, 2);
        QCOMPARE(other.exec("ROLLBACK"), SQLITE_OK);
        QVERIFY(addRow(rs, "4"));
        QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"), (QStringList{"1", "4"}));
    }

    // The commit of a batch fails: another program began a read after the batch began and still
    // holds it (a rollback journal lets no commit past a reader). The batch is undone in the file,
    // the rows held are read again and are the file's, no transaction stays open (so other
    // programs can read meanwhile and the next batch works).
    void aCommitHeldBackByAReaderUndoesTheBatch()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1", QStringLiteral("一")));
        QVERIFY(addRow(rs, "2", QStringLiteral("二")));
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        rs.beginBatch();
        QVERIFY(rs.batchActive());
        QVERIFY(rs.moveFirst());
        QVERIFY(rs.deleteCurrent());
        QVERIFY(addRow(rs, "3", QStringLiteral("三")));
        QVERIFY(rs.moveFirst());
        QVERIFY(rs.setField(u"Namae", QStringLiteral("改")));
        QVERIFY(rs.store());
        Other reader(db());
        QCOMPARE(reader.exec("BEGIN; SELECT * FROM Sensyu;"), SQLITE_OK);

        QVERIFY(!rs.commitBatch());
        QCOMPARE(rs.lastErrorCode() & 0xff, SQLITE_BUSY);
        QVERIFY(!rs.batchActive());
        QVERIFY(rs.rowsRead());
        QCOMPARE(rowsHeld(rs), (QStringList{"1|一", "2|二"}));
        // Another program can read while the reader still holds its transaction: no lock was kept.
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE(reader.exec("COMMIT"), SQLITE_OK);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QVERIFY(rs.reread());
        QCOMPARE(rowsHeld(rs), (QStringList{"1|一", "2|二"}));

        rs.beginBatch();
        QVERIFY(rs.batchActive());
        QVERIFY(addRow(rs, "5", QStringLiteral("五")));
        QVERIFY(rs.commitBatch());
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu ORDER BY Id"),
                 (QStringList{"1|一", "2|二", "5|五"}));
        QCOMPARE(reader.exec("BEGIN IMMEDIATE; ROLLBACK;"), SQLITE_OK); // the file is free for others
    }

    // The schema read tells a file without Sensyu from one whose schema cannot be read.
    void tableFaultTellsNoTableFromInUse()
    {
        RecordSet rs;
        QCOMPARE(rs.tableFault(), FailureReason::Missing);
        QVERIFY(rs.open(db()));
        QCOMPARE(rs.tableFault(), FailureReason::None);
        QVERIFY(execSql(db(), "DROP TABLE Sensyu"));
        QCOMPARE(rs.tableFault(), FailureReason::NoTable);
        rs.beginBatch();
        QVERIFY(!rs.batchActive());
        QVERIFY(!rs.commitBatch());
        QCOMPARE(rs.tableFault(), FailureReason::NoTable);
    }

    // A new row stored with another program's columns holds their values exactly as given; a new
    // row without them leaves those columns to their defaults.
    void aNewRowCarriesOtherProgramsColumnsExactly()
    {
        QVERIFY(execSql(db(),
                        "ALTER TABLE Sensyu ADD COLUMN Note TEXT; "
                        "ALTER TABLE Sensyu ADD COLUMN Flag INTEGER NOT NULL DEFAULT 7; "
                        "ALTER TABLE Sensyu ADD COLUMN Raw BLOB; "
                        "INSERT INTO Sensyu (Touban, Namae, Note, Flag, Raw) VALUES (1111, 'a', ' 0012 ', 3, x'00ff'), "
                        "(2222, 'b', NULL, 4, NULL)"));
        RecordSet rs;
        QVERIFY(rs.open(db()));
        const std::optional<std::vector<RecordSet::OtherColumns>> others = rs.otherColumns();
        QVERIFY(others);
        QCOMPARE(others->size(), size_t(2));
        QCOMPARE((*others)[0].names, (QByteArrayList{"Note", "Flag", "Raw"}));
        QCOMPARE((*others)[0].values[0], QVariant(QStringLiteral(" 0012 ")));
        QCOMPARE((*others)[1].values[1], QVariant(qlonglong(4)));

        QVERIFY(!rs.setOtherColumns((*others)[0])); // no new row pending
        rs.addNew();
        rs.setField(u"Touban", "3333");
        QVERIFY(rs.setOtherColumns((*others)[0]));
        QVERIFY(rs.store());
        QVERIFY(addRow(rs, "4444"));
        QCOMPARE(queryRows(db(), "SELECT Touban, Note, typeof(Note), Flag, typeof(Flag), hex(Raw), typeof(Raw) "
                                 "FROM Sensyu WHERE Touban > 3000 ORDER BY Id"),
                 (QStringList{"3333| 0012 |text|3|integer|00FF|blob", "4444|NULL|null|7|integer||null"}));
        QVERIFY(execSql(db(), "DELETE FROM Sensyu WHERE Touban > 3000"));

        // The shipped table has no column of another program.
        QVERIFY(root.installDatabase("Plain.mdb"));
        RecordSet plain;
        QVERIFY(plain.open(root.file("Plain.mdb")));
        QVERIFY(addRow(plain, "1"));
        QVERIFY(plain.otherColumns().has_value());
        QVERIFY(plain.otherColumns()->empty());
    }

    // The statements belong to one connection: a record set opened on another file, or on a
    // table that another program made anew, stores where it reads.
    void storesFollowTheConnectionAndATableMadeAnew()
    {
        QVERIFY(root.installDatabase("Other.mdb"));
        const QString other = root.file("Other.mdb");
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, "1"));
        QVERIFY(rs.open(other));
        QVERIFY(addRow(rs, "2"));
        QVERIFY(execSql(other, "DROP TABLE Sensyu"));
        QFile schema(QStringLiteral(SCHEMA_FILE));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        QVERIFY(execSql(other, QString::fromUtf8(schema.readAll())));
        QVERIFY(rs.reread());
        QCOMPARE(rs.rowCount(), 0);
        QVERIFY(addRow(rs, "3"));
        QCOMPARE(queryRows(db(), "SELECT Touban FROM Sensyu"), QStringList{"1"});
        QCOMPARE(queryRows(other, "SELECT Touban FROM Sensyu"), QStringList{"3"});
    }

    void badFilesFailToOpenAndAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("no database") << QByteArray("this is not a database file at all, just text\n") << true;
    }
    void badFilesFailToOpenAndAreLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        const QString path = root.file("Other.mdb");
        QFile::remove(path);
        if (present)
            QVERIFY(root.write("Other.mdb", bytes));
        RecordSet rs;
        QVERIFY(!rs.open(path));
        QVERIFY(rs.isEof());
        QVERIFY(!rs.addNew() || !rs.store());
        QCOMPARE(QFileInfo::exists(path), present);
        if (present)
            QCOMPARE(root.read("Other.mdb"), bytes);
    }

    void tableWithoutSensyuFailsToOpen()
    {
        const QString path = root.file("NoTable.mdb");
        QFile::remove(path);
        sqlite3* handle = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
        sqlite3_exec(handle, "CREATE TABLE Other (x)", nullptr, nullptr, nullptr);
        sqlite3_close(handle);
        RecordSet rs;
        QVERIFY(!rs.open(path));
        QVERIFY(rs.isEof());
    }

    // Another data control or program deleted the row that this one read and stored a new racer
    // under the same Id: neither an edit nor a delete may land on that racer.
    void storeAndDeleteNeverReachAnotherRacer_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("sameId");
        QTest::newRow("store, the Id given again") << false << true;
        QTest::newRow("store, the row gone") << false << false;
        QTest::newRow("delete, the Id given again") << true << true;
        QTest::newRow("delete, the row gone") << true << false;
    }
    void storeAndDeleteNeverReachAnotherRacer()
    {
        QFETCH(bool, deleting);
        QFETCH(bool, sameId);
        RecordSet main;
        QVERIFY(main.open(db()));
        QVERIFY(addRow(main, QStringLiteral("1111"), QStringLiteral("Ａ")));
        QVERIFY(addRow(main, QStringLiteral("3333"), QStringLiteral("Ｃ")));
        QVERIFY(main.moveFirst());
        if (!deleting)
            QVERIFY(main.setField(u"Boat", QStringLiteral("45")));

        RecordSet other;
        QVERIFY(other.open(db()));
        QVERIFY(other.moveFirst());
        QVERIFY(other.deleteCurrent());
        const QStringList id = queryRows(db(), QStringLiteral("SELECT Id FROM Sensyu WHERE Touban = 3333"));
        QCOMPARE(id.size(), 1);
        // A table without AUTOINCREMENT gives the freed Id again; the record set must not rely on it.
        if (sameId)
            QVERIFY(execSql(db(), QStringLiteral("INSERT INTO Sensyu (Id, Touban, Namae) VALUES (%1, 2222, 'Ｂ')")
                                      .arg(id[0].toLongLong() - 1)));
        const QStringList before = queryRows(db(), QStringLiteral("SELECT * FROM Sensyu ORDER BY Id"));

        QVERIFY(!(deleting ? main.deleteCurrent() : main.store()));
        QVERIFY(main.rowGone());
        QCOMPARE(queryRows(db(), QStringLiteral("SELECT * FROM Sensyu ORDER BY Id")), before);
        // The next failure of another kind no longer reads as a gone row.
        if (!deleting) {
            main.cancelUpdate();
            QVERIFY(main.moveLast());
            QVERIFY(main.setField(u"Gen", QStringLiteral("abc")));
            QVERIFY(!main.store());
            QVERIFY(!main.rowGone());
        }
    }

    // The row as read is the one an edit updates, also when its own number is what was changed.
    void anEditOfTheNumberStillFindsItsRow()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, QStringLiteral("1111")));
        QVERIFY(rs.setField(u"Touban", QStringLiteral("1212")));
        QVERIFY(rs.store());
        QVERIFY(rs.setField(u"Touban", QStringLiteral("1313")));
        QVERIFY(rs.store());
        QCOMPARE(queryRows(db(), QStringLiteral("SELECT Touban FROM Sensyu")), QStringList{"1313"});
    }

    // The shipped table never gives a deleted row's Id to a new racer.
    void theShippedTableNeverReusesAnId()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        QVERIFY(addRow(rs, QStringLiteral("1111")));
        QVERIFY(addRow(rs, QStringLiteral("2222")));
        const QStringList last = queryRows(db(), QStringLiteral("SELECT max(Id) FROM Sensyu"));
        QVERIFY(rs.moveLast());
        QVERIFY(rs.deleteCurrent());
        QVERIFY(addRow(rs, QStringLiteral("3333")));
        const QStringList now = queryRows(db(), QStringLiteral("SELECT Id FROM Sensyu WHERE Touban = 3333"));
        QCOMPARE(now.size(), 1);
        QVERIFY(now[0].toLongLong() > last.value(0).toLongLong());
    }
};

QTEST_GUILESS_MAIN(RecordSetTest)
#include "record_set_test.moc"
