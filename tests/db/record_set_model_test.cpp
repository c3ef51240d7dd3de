/*
 * Tests the read-only and the editable grid models over a RecordSet on the Sensyu table, each
 * under QAbstractItemModelTester in fatal mode. init installs the database and inserts three
 * racers before each test function; the tests change data through a model or the record set, then
 * compare the model's cells with what a separate query reads from the table. In the editable model
 * an edit is stored only when another row becomes current, so each check of stored() follows a
 * makeCurrent, a removeRows or a store.
 */
#include "db/editable_record_set_model.h"
#include "db/record_set.h"
#include "db/record_set_model.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// The grid models over a record set, each watched by Qt's model tester, which stops the test at
// the first broken rule of the model contract.
class RecordSetModelTest : public QObject {
    Q_OBJECT
    TempRoot root;
    QString db() const { return root.file(QStringLiteral("Ban.mdb")); }
    // Each row comes back as "Touban|Namae|Gen" in Id order, with NULL for a Gen that was never
    // set.
    QStringList stored() const { return queryRows(db(), "SELECT Touban, Namae, Gen FROM Sensyu ORDER BY Id"); }

    static QString cell(const QAbstractItemModel& model, int row, int column)
    {
        return model.index(row, column).data().toString();
    }
    // Joins the cells of each row with '|', so a whole model compares as one string list.
    static QStringList cells(const QAbstractItemModel& model)
    {
        QStringList all;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model.columnCount(); ++c)
                row << cell(model, r, c);
            all << row.join(u'|');
        }
        return all;
    }
    static bool setCell(QAbstractItemModel& model, int row, int column, const QString& text)
    {
        return model.setData(model.index(row, column), text);
    }
    // Adds a row through the record set alone; when the store is refused, the pending row is
    // cancelled and false is returned.
    static bool addRow(RecordSet& rs, const QString& touban, const QString& name)
    {
        rs.addNew();
        rs.setField(u"Touban", touban);
        rs.setField(u"Namae", name);
        if (rs.store())
            return true;
        rs.cancelUpdate();
        return false;
    }

private slots:
    void init()
    {
        QVERIFY(root.installDatabase());
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (3361, '岡部', 4.23), "
                              "(3459, '中野', 4.27), (3497, '後藤', 5.11)"));
    }

    void theEditableModelKeepsTheContractThroughEditsNewRowsRefusalsAndDeletions()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        EditableRecordSetModel model(rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Four rows: the three inserted racers plus the blank row the editable model keeps at the
        // end for a new entry.
        QCOMPARE(model.rowCount(), 4);

        // An edit shows at once and is stored when another row becomes current.
        QVERIFY(setCell(model, 1, 3, "6.77"));
        QCOMPARE(cell(model, 1, 3), QStringLiteral("6.77"));
        QVERIFY(model.makeCurrent(2));
        QCOMPARE(stored()[1], QStringLiteral("3459|中野|6.77"));

        // A new row typed with blanks around its number is shown as the table holds it once stored,
        // and a new blank row follows it.
        QVERIFY(setCell(model, 3, 0, " 4000 "));
        QVERIFY(setCell(model, 3, 1, "新人"));
        QCOMPARE(cell(model, 3, 0), QStringLiteral(" 4000 "));
        QVERIFY(model.makeCurrent(0));
        QCOMPARE(model.rowCount(), 5);
        // Once stored, the number shows as 4000 without its blanks, and one rowsInserted names row
        // 4, the new blank row, making 5 rows.
        QCOMPARE(cell(model, 3, 0), QStringLiteral("4000"));
        QCOMPARE(cell(model, 4, 0), QString());
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 4);

        // Refused rows: a new row without a number, and an edit to a number another racer holds.
        QVERIFY(setCell(model, 4, 1, "番号なし"));
        // A new row with a name but no number is refused: makeCurrent returns false and the row
        // stays pending until cancelUpdate clears it.
        QVERIFY(!model.makeCurrent(0));
        QCOMPARE(model.rowCount(), 5);
        rs.cancelUpdate();
        QCOMPARE(cell(model, 4, 1), QString());
        QVERIFY(setCell(model, 1, 0, "3361"));
        // 3361 already belongs to the first row, so the store is refused and row 1 stays current.
        QVERIFY(!model.makeCurrent(2));
        QCOMPARE(model.currentRow(), 1);
        rs.cancelUpdate();
        QCOMPARE(cell(model, 1, 0), QStringLiteral("3459"));
        QCOMPARE(stored().size(), 4);

        // Deletions: two rows in the middle, then everything including the blank row.
        QVERIFY(model.removeRows(1, 2));
        // Removing rows 1 and 2 deletes 3459 and 3497; the new row's Gen is NULL because none was
        // typed.
        QCOMPARE(stored(), (QStringList{"3361|岡部|4.23", "4000|新人|NULL"}));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(cell(model, 1, 0), QStringLiteral("4000"));
        QCOMPARE(model.currentRow(), 1);
        QVERIFY(setCell(model, 2, 0, "5000")); // a new row being typed is dropped with the rest
        QVERIFY(model.removeRows(0, 3));
        QCOMPARE(stored(), QStringList());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(removed.size(), 4);
    }

    void theReadOnlyModelKeepsTheContract()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        RecordSetModel model(rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QVERIFY(addRow(rs, "10", "十"));
        // The second row with Touban 10 is refused, so one row is added: 3 + 1 = 4, with no blank
        // row in the read-only model.
        QVERIFY(!addRow(rs, "10", "二度目"));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(cell(model, 3, 1), QStringLiteral("十"));
        QVERIFY(rs.moveTo(0));
        QVERIFY(rs.setField(u"Gen", "1.5"));
        QCOMPARE(cell(model, 0, 3), QStringLiteral("1.5"));
        rs.cancelUpdate();
        // A field change shows in the model before any store, and cancelUpdate brings back the
        // stored 4.23.
        QCOMPARE(cell(model, 0, 3), QStringLiteral("4.23"));
        QVERIFY(rs.moveTo(1));
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(cell(model, 1, 0), QStringLiteral("3497"));
        QVERIFY(execSql(db(), "INSERT INTO Sensyu (Touban) VALUES (1)"));
        // A row inserted directly into the table shows after reread: 3 + 1 = 4.
        QVERIFY(rs.reread());
        QCOMPARE(model.rowCount(), 4);
        rs.close();
        // After close the model reports no rows.
        QCOMPARE(model.rowCount(), 0);
    }

    // A batch is told once, at its end, and the views show the same as after the single changes.
    void aBatchIsAnnouncedOnceAsAReset()
    {
        RecordSet rs;
        QVERIFY(rs.open(db()));
        EditableRecordSetModel model(rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy rowsChanged(&rs, &RecordSet::rowsChanged);
        QSignalSpy currentChanged(&rs, &RecordSet::currentChanged);
        rs.beginBatch();
        QVERIFY(rs.batchActive());
        rs.moveFirst();
        while (!rs.isEof()) {
            QVERIFY(rs.deleteCurrent());
            rs.moveNext();
        }
        for (const char* t : {"30", "10", "10", "20"})
            addRow(rs, QString::fromLatin1(t), QStringLiteral("名"));
        rs.moveLast();
        // While the batch is open, the record set emits neither rowsChanged nor currentChanged.
        QCOMPARE(rowsChanged.size(), 0);
        QCOMPARE(currentChanged.size(), 0);
        QVERIFY(rs.commitBatch());
        // commitBatch announces everything as one modelReset, with no row insert or remove
        // signals, and one rowsChanged and one currentChanged.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(rowsChanged.size(), 1);
        QCOMPARE(currentChanged.size(), 1);
        // moveLast made the last of the three stored rows current, which is row 2.
        QCOMPARE(model.currentRow(), 2);

        RecordSet fresh;
        QVERIFY(fresh.open(db()));
        EditableRecordSetModel freshModel(fresh);
        // A model opened afresh on the same table shows the same cells, so the reset left no stale
        // rows in the first model.
        QCOMPARE(cells(model), cells(freshModel));
        QCOMPARE(cells(model).size(), 4);
    }
};

QTEST_GUILESS_MAIN(RecordSetModelTest)
#include "record_set_model_test.moc"
