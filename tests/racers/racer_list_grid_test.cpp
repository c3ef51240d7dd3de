#include "racer_list_fixture.h"

#include "db/editable_record_set_model.h"
#include "support/held_database.h"
#include "support/notice_room.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

class RacerListGridTest : public QObject {
    Q_OBJECT
    std::unique_ptr<RacerScreensRig> rig;
    // These point into the rig and the screens it owns, are set by init and openList, and are not
    // valid after cleanup.
    TestPlatform* platform = nullptr;
    App* app = nullptr;
    FakeMainScreen* main = nullptr;
    Screen* list = nullptr;
    QTableView* grid = nullptr;
    // The tester watches the model of the grid that openList found, so a new one is made whenever
    // the list is opened again.
    std::unique_ptr<QAbstractItemModelTester> tester;

    QString db() const { return rig->db(); }
    // This reads the stored rows in Id order as "Touban|Namae|Gen", with NULL written out, for
    // example "4000|新人|NULL".
    QStringList stored() const { return queryRows(db(), "SELECT Touban, Namae, Gen FROM Sensyu ORDER BY Id"); }
    QAbstractItemModel* model() const { return grid->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // The vertical header text carries the row markers: current, pending or new row, and empty
    // otherwise.
    QString marker(int row) const { return model()->headerData(row, Qt::Vertical).toString(); }
    QLabel* notice() const { return control<QLabel>(list, "lblNotice"); }

    // The grid and tester are taken from whichever list screen opened last, so a reopened list
    // replaces both.
    void openList()
    {
        list = app->open("DispList");
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        grid = control<QTableView>(list, "DBGrid1");
        QVERIFY(grid);
        // Every change the grid's model makes keeps Qt's model contract, or the test stops there.
        tester = std::make_unique<QAbstractItemModelTester>(grid->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Types a cell's text as a user does: the cell made current, F2, the text, Enter.
    void editCell(int row, int column, const QString& text)
    {
        // Making the cell current first means F2 opens the editor on that cell.
        grid->setCurrentIndex(model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        // Only ASCII text is typed key by key; any other text goes into the editor in one insert.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(editor, text);
        else
            editor->insert(text); // as an input method commits it
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid takes the text after the key
    }

private slots:
    void init()
    {
        rig = std::make_unique<RacerScreensRig>();
        platform = &rig->platform;
        app = &rig->app;
        // The optional values are WT then Gen, so 3361 stores WT 52 and Gen 4.23; the other seven
        // number fields are NULL.
        QVERIFY(insertRacer(db(), 3361, "岡部　浩", {"52", "4.23"}));
        QVERIFY(insertRacer(db(), 3459, "中野和裕", {"54", "4.27"}));
        QVERIFY(insertRacer(db(), 3497, "後藤　浩", {"52", "5.11"}));
        // The main screen opens before the list so that closing the list has a host to hand the
        // focus back to.
        main = rig->openMain();
        openList();
    }
    void cleanup()
    {
        // The tester is dropped before the rig, which owns the screen whose grid holds the model
        // it watches.
        tester.reset();
        rig.reset();
        settle();
    }

    void showsEveryRowWithTheFieldNamesAndABlankNewRow()
    {
        QCOMPARE(list->windowTitle(), QStringLiteral("選手データ"));
        QCOMPARE(backgroundOf(list), colours::teal);
        QCOMPARE(model()->columnCount(), 11);
        QStringList headers;
        for (int c = 0; c < 11; ++c)
            headers << model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Touban", "Namae", "WT", "Gen", "GenP", "Kin", "KinP", "Touti", "ToutiP",
                                       "Motor", "Boat"}));
        // Four rows means the three racers plus the blank new row at the end.
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(cell(1, 1), QStringLiteral("中野和裕"));
        QCOMPARE(cell(2, 3), QStringLiteral("5.11"));
        // Kin of the first racer is NULL and shows as empty text.
        QCOMPARE(cell(0, 5), QString());
        QCOMPARE(cell(3, 0), QString());
        // Only the horizontal bits of the alignment are compared: the number column is
        // right-aligned and the name column left-aligned.
        QCOMPARE(model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignLeft));
        QCOMPARE(marker(0), EditableRecordSetModel::kCurrentMark);
        QCOMPARE(marker(1), QString());
        QCOMPARE(marker(3), EditableRecordSetModel::kNewRowMark);
        QVERIFY(grid->verticalHeader()->isVisible());
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(255, 255, 192));
        QCOMPARE(grid->palette().color(QPalette::Text), colours::navy);
        QCOMPARE(control<QWidget>(list, "datBanCaption")->property("text").toString(), QStringLiteral("　登番"));
        QCOMPARE(control<QLabel>(list, "Label1")->text(),
                 QStringLiteral(" 訂正は[BOX]をクリックして訂正した後[三角マーク]を前・後に移動する"));
        QVERIFY(!notice()->isVisible());
    }

    void opensWithTheFocusOnTheGridAndItsColumnWidths()
    {
        QVERIFY(isWithinGrid(QApplication::focusWidget()));
        // The widths are given in twips and converted with twips() before being compared with
        // pixel widths.
        QCOMPARE(grid->columnWidth(0), twips(1100));
        QCOMPARE(grid->columnWidth(1), twips(1500));
        QStringList order;
        // Five Tab presses go through every control in the tab order and back to the grid.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"Command2", "Command1", "Command3", "Text1", "DBGrid1"}));
    }

    void enteringTheGridSetsTheFirstTwoWidthsAndKeepsTheOthers()
    {
        // Column 4's width serves as the default that column 3 starts with.
        const int defaultWidth = grid->columnWidth(4);
        QCOMPARE(grid->columnWidth(3), defaultWidth);
        grid->setColumnWidth(3, 250);
        grid->setColumnWidth(0, 40);
        grid->setColumnWidth(1, 300);
        App::focus(control<QWidget>(list, "Command2"));
        App::focus(grid);
        // Entering the grid sets columns 0 and 1 back to their fixed widths, while the user's
        // width for column 3 stays at 250.
        QCOMPARE(grid->columnWidth(0), twips(1100));
        QCOMPARE(grid->columnWidth(1), twips(1500));
        QCOMPARE(grid->columnWidth(3), 250);
    }

    // Back in front, the grid shows the rows as the table holds them, its current row kept; a
    // row being edited is kept as typed.
    void backInFrontTheGridShowsWhatAnotherScreenStored()
    {
        grid->setCurrentIndex(model()->index(2, 3));
        // Another connection changes the second racer's Gen while the list is open.
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 6.5 WHERE Touban = 3459"));
        App::focus(main->command1);
        QVERIFY(QTest::qWaitForWindowActive(main));
        App::present(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        // Coming back in front rereads the table, and the current row stays at 2.
        QCOMPARE(cell(1, 3), QStringLiteral("6.5"));
        QCOMPARE(grid->currentIndex().row(), 2);
        editCell(2, 3, "7.7");
        // This change to the first racer goes to the table while row 2 is pending, and the grid
        // does not show it.
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 1.1 WHERE Touban = 3361"));
        App::focus(main->command1);
        QVERIFY(QTest::qWaitForWindowActive(main));
        App::present(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        QCOMPARE(cell(2, 3), QStringLiteral("7.7"));
        QCOMPARE(cell(0, 3), QStringLiteral("4.23")); // not read while a row is being edited
        // Leaving row 2 stores its edit; the first racer's 1.1 was already in the table from the
        // outside update.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(stored(), (QStringList{"3361|岡部　浩|1.1", "3459|中野和裕|6.5", "3497|後藤　浩|7.7"}));
    }

    void anEditIsStoredWhenTheUserLeavesTheRow()
    {
        // Column 3 is Gen.
        editCell(1, 3, "6.77");
        QCOMPARE(cell(1, 3), QStringLiteral("6.77"));
        QCOMPARE(marker(1), EditableRecordSetModel::kPendingMark);
        // The edit stays pending until the row is left.
        QCOMPARE(stored()[1], QStringLiteral("3459|中野和裕|4.27")); // not yet
        // A second edit in the same row is still held with the first one.
        editCell(1, 1, "中野");
        QCOMPARE(stored()[1], QStringLiteral("3459|中野和裕|4.27"));
        // Moving down stores both edits of row 1 together and makes row 2 current.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(stored(), (QStringList{"3361|岡部　浩|4.23", "3459|中野|6.77", "3497|後藤　浩|5.11"}));
        QCOMPARE(marker(2), EditableRecordSetModel::kCurrentMark);
        QCOMPARE(marker(1), QString());
        // The main screen's own record set still counts three rows, so the store changed a row
        // rather than adding one.
        QCOMPARE(main->recordSet.rowCount(), 3);
    }

    void anOpenEditorIsTakenAlongWhenTheRowChanges()
    {
        grid->setCurrentIndex(model()->index(0, 3));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "3.33");
        // Down inside the open editor commits the text and leaves the row in one step, so the
        // value is stored at once.
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(stored()[0], QStringLiteral("3361|岡部　浩|3.33"));
        QCOMPARE(grid->currentIndex().row(), 1);
    }

    void aRacerTypedIntoTheNewRowIsAdded()
    {
        // The first new-row edit turns that row into a pending racer.
        editCell(3, 0, "4000");
        editCell(3, 1, "新人");
        // The new racer is not stored while its row is still current.
        QCOMPARE(stored().size(), 3);
        grid->setCurrentIndex(model()->index(0, 0));
        // Leaving the row stores it; Gen was never typed, so it stays NULL.
        QCOMPARE(stored().last(), QStringLiteral("4000|新人|NULL"));
        // The stored racer takes row 3, and a fresh blank row appears at 4.
        QCOMPARE(model()->rowCount(), 5);
        QCOMPARE(cell(3, 0), QStringLiteral("4000"));
        QCOMPARE(marker(4), EditableRecordSetModel::kNewRowMark);
    }

    void aRowTheTableRefusesKeepsTheGridOnItUntilEscape_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        // The three cases are a new row with a name but no number, a registration number equal to
        // the first racer's, and text in GenP.
        QTest::newRow("a new row without a number") << 3 << 1 << "番号なし";
        QTest::newRow("a number another racer holds") << 1 << 0 << "3361";
        QTest::newRow("text in a number field") << 1 << 4 << "abc";
    }
    void aRowTheTableRefusesKeepsTheGridOnItUntilEscape()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        editCell(row, column, typed);
        // Moving off the refused row fails, so the current row stays where the edit was.
        grid->setCurrentIndex(model()->index(2, 0));
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(cell(row, column), typed);
        QVERIFY(notice()->isVisible());
        // The first-row arrow is refused the same way as a direct move.
        click(control<QWidget>(list, "datBanFirst"));
        QCOMPARE(grid->currentIndex().row(), row);
        // Nothing from the refused row reaches the table.
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        // Escape drops the pending edit: the notice goes, the marker turns back to current and the
        // cell loses the typed text.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!notice()->isVisible());
        QCOMPARE(marker(row), EditableRecordSetModel::kCurrentMark);
        QVERIFY(cell(row, column) != typed);
        // With nothing pending, the grid can move freely again.
        grid->setCurrentIndex(model()->index(2, 0));
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
    }

    void deleteRemovesTheSelectedRows()
    {
        grid->selectRow(1);
        // Delete removes the selected row from the table at once, with no pending step.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stored(), (QStringList{"3361|岡部　浩|4.23", "3497|後藤　浩|5.11"}));
        QCOMPARE(model()->rowCount(), 3);
        // After a deletion the marker moves to the row that moves up into the deleted row's place.
        QCOMPARE(marker(1), EditableRecordSetModel::kCurrentMark); // the row after takes its place
        grid->setSelectionMode(QAbstractItemView::MultiSelection);
        grid->selectRow(0);
        grid->selectRow(1);
        // With multi-selection, one Delete removes both selected rows, leaving only the blank new
        // row.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stored(), QStringList());
        QCOMPARE(model()->rowCount(), 1);
    }

    void deleteWithoutASelectedRowDeletesNothing()
    {
        grid->clearSelection();
        // With no row selected, Delete removes nothing.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(stored().size(), 3);
    }

    void theArrowsMoveTheTriangle()
    {
        click(control<QWidget>(list, "datBanLast"));
        QCOMPARE(marker(2), EditableRecordSetModel::kCurrentMark);
        QCOMPARE(grid->currentIndex().row(), 2);
        // Next on the last racer does not step onto the blank new row.
        click(control<QWidget>(list, "datBanNext")); // stays on the last row
        QCOMPARE(grid->currentIndex().row(), 2);
        click(control<QWidget>(list, "datBanPrev"));
        QCOMPARE(grid->currentIndex().row(), 1);
        click(control<QWidget>(list, "datBanFirst"));
        QCOMPARE(marker(0), EditableRecordSetModel::kCurrentMark);
    }

    void closeHidesMainsFrameAndFocusesItsSendButton()
    {
        editCell(0, 3, "9.9");
        // Closing stores the pending edit before the list goes away.
        click(control<QPushButton>(list, "Command2"));
        QVERIFY(!app->screen("DispList"));
        QCOMPARE(stored()[0], QStringLiteral("3361|岡部　浩|9.9")); // the row being edited is kept
        // The main screen's racerListClosed hides Label3 and puts the focus on Command5.
        QVERIFY(!main->label3->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(main));
        QCOMPARE(QApplication::focusWidget(), main->command5);
    }

    void closeWithoutMainJustCloses()
    {
        // The main screen is closed first, so the list has no host when it closes.
        app->close("Form2");
        settle();
        click(control<QPushButton>(list, "Command2"));
        QVERIFY(!app->screen("DispList"));
        // Closing the list alone does not end the application.
        QVERIFY(!app->hasEnded());
    }

    void eachOpeningReadsTheTableAfresh()
    {
        click(control<QPushButton>(list, "Command2"));
        settle();
        QVERIFY(insertRacer(db(), 1, "一番"));
        openList();
        // The reopened list reads the new racer; it shows at row 3 because rows come in Id order,
        // not by registration number.
        QCOMPARE(model()->rowCount(), 5);
        QCOMPARE(cell(3, 0), QStringLiteral("1"));
    }

    void endEndsTheProgram()
    {
        // Command1 ends the whole application.
        click(control<QPushButton>(list, "Command1"));
        QVERIFY(app->hasEnded());
    }

    // The racer being edited was deleted and a new racer stored under its Id (a table of reusable
    // Ids) by another data control. However the row is left, its edit lands nowhere: the notice
    // says why, the grid shows the table as stored, and the new racer keeps its values.
    void anEditOfARacerGoneFromTheFileIsToldAndDropped_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("another row") << "row";
        QTest::newRow("an arrow") << "arrow";
        QTest::newRow("close") << "close";
        QTest::newRow("the CSV button") << "csv";
    }
    void anEditOfARacerGoneFromTheFileIsToldAndDropped()
    {
        QFETCH(QString, leave);
        const QString gone = QStringLiteral("この選手の行は、ほかで消されたか別の選手に変わっています");
        // The tester and the open list are dropped before makeIdsReusable rebuilds Sensyu under
        // them; openList then makes both again on the new table.
        tester.reset();
        app->close("DispList");
        settle();
        QVERIFY(makeIdsReusable(db()));
        // The old content shows that the CSV case writes nothing.
        QVERIFY(rig->root.write("Ban10.csv", "old"));
        openList();
        // WT of the third racer, 3497, becomes pending at 60.
        editCell(2, 2, "60");
        // Another data control deletes 3497 and stores 5000, which takes Id 3, the deleted row's
        // Id.
        QVERIFY(replaceRacer(db(), 3497, 5000, QStringLiteral("新人")));
        QCOMPARE(queryRows(db(), "SELECT Id FROM Sensyu WHERE Touban = 5000"), QStringList{"3"});
        if (leave == QStringLiteral("row"))
            grid->setCurrentIndex(model()->index(0, 0));
        else if (leave == QStringLiteral("arrow"))
            click(control<QWidget>(list, "datBanFirst"));
        else if (leave == QStringLiteral("close"))
            click(control<QPushButton>(list, "Command2"));
        else
            click(control<QPushButton>(list, "Command3"));
        // Even a close leaves the list open so that the notice can be read.
        QVERIFY(app->screen("DispList")); // the list stays, to tell it
        QVERIFY(notice()->isVisible());
        // The CSV button gives its own message, with the reason inside it; every other way of
        // leaving the row gives the reason followed by "not saved".
        QCOMPARE(notice()->text(),
                 leave == QStringLiteral("csv")
                     ? QStringLiteral("訂正中の行が保存できないため、[Ban10.csv]を作れません（%1）").arg(gone)
                     : gone + QStringLiteral("。保存していません"));
        // The new racer keeps WT NULL, so the pending 60 did not land on it.
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae, ifnull(WT, 'NULL') FROM Sensyu ORDER BY Id"),
                 (QStringList{"3361|岡部　浩|52.0", "3459|中野和裕|54.0", "5000|新人|NULL"}));
        QCOMPARE(rig->root.read("Ban10.csv"), QByteArray("old"));
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(cell(2, 0), QStringLiteral("5000"));
        // The grid now shows the table as stored, with row 2 holding 5000 and an empty WT.
        QCOMPARE(cell(2, 2), QString());
        QCOMPARE(grid->currentIndex().row(), 2);
        // The row is marked current, not pending, because the edit was dropped.
        QCOMPARE(marker(2), EditableRecordSetModel::kCurrentMark);
        // Nothing is pending: the user moves on, and the next move clears the notice.
        grid->setCurrentIndex(model()->index(0, 0));
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(!notice()->isVisible());
        QCOMPARE(stored().last(), QStringLiteral("5000|新人|NULL"));
    }

    // A delete of a racer that another data control deleted meanwhile deletes nothing else; the
    // notice says why and the grid shows the table as stored.
    void aDeleteOfARacerGoneFromTheFileIsTold()
    {
        grid->selectRow(1);
        // The row is deleted by another connection after it was selected in the grid.
        QVERIFY(execSql(db(), "DELETE FROM Sensyu WHERE Touban = 3459"));
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->text(),
                 QStringLiteral("この選手の行は、ほかで消されたか別の選手に変わっています。削除していません"));
        // The grid's Delete removes no other racer; 3497 is still stored.
        QCOMPARE(stored(), (QStringList{"3361|岡部　浩|4.23", "3497|後藤　浩|5.11"}));
        QCOMPARE(model()->rowCount(), 3);
        // The grid now shows the table as stored, with 3497 moved up to row 1.
        QCOMPARE(cell(1, 0), QStringLiteral("3497"));
    }

    // Another program holds a write lock: the row being left is told as refused by the file in
    // use, and stays pending with its edit; once the lock is gone, leaving it stores it.
    void aRowStoppedByAnotherProgramsLockStaysToBeStored()
    {
        editCell(0, 3, "9.9");
        {
            // The lock keeps a write transaction open on the file until the end of this block.
            WriteLock lock(db());
            QVERIFY(lock.held());
            // Leaving the row is refused while the lock is held, so the grid stays on row 0 with
            // its edit pending.
            grid->setCurrentIndex(model()->index(1, 0));
            QCOMPARE(grid->currentIndex().row(), 0);
            QVERIFY(notice()->isVisible());
            QCOMPARE(notice()->text(), QStringLiteral("[Ban.mdb]：ほかのプログラムが使っています。保存していません"));
            QCOMPARE(marker(0), EditableRecordSetModel::kPendingMark);
            QCOMPARE(cell(0, 3), QStringLiteral("9.9"));
        }
        // When the block ends, the lock is released and rolled back; the edit was never stored.
        QCOMPARE(stored()[0], QStringLiteral("3361|岡部　浩|4.23"));
        // Leaving the row again now stores the pending edit and clears the notice.
        grid->setCurrentIndex(model()->index(1, 0));
        QCOMPARE(grid->currentIndex().row(), 1);
        QVERIFY(!notice()->isVisible());
        QCOMPARE(stored()[0], QStringLiteral("3361|岡部　浩|9.9"));
    }

    // A click on another row while the table refuses the row being left: the current cell, the
    // highlighted cell and the row marker all stay on the refused row.
    void aClickOffARefusedRowLeavesEverythingOnIt_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("clicked");
        // Each case gives the column edited in row 0, the text typed and the row clicked; row 3 is
        // the blank new row.
        QTest::newRow("text in a number field, the next row") << 3 << "abc" << 1;
        QTest::newRow("text in a number field, the new row") << 3 << "abc" << 3;
        QTest::newRow("a number another racer holds, the last row") << 0 << "3459" << 2;
    }
    void aClickOffARefusedRowLeavesEverythingOnIt()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, clicked);
        editCell(0, column, typed);
        // The click lands on column 1 of the clicked row, that is at the centre of that cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(model()->index(clicked, 1)).center());
        QVERIFY(notice()->isVisible());
        // The current cell stays on the exact cell that was edited, not just on the same row.
        QCOMPARE(grid->currentIndex(), model()->index(0, column));
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        QVERIFY(!selected.isEmpty());
        // Every selected cell is still in row 0, so the click selected nothing on the other row.
        for (const QModelIndex& index : selected)
            QCOMPARE(index.row(), 0);
        QCOMPARE(marker(0), EditableRecordSetModel::kPendingMark);
        // The clicked row keeps its own marker: the new-row mark for row 3, none otherwise.
        QCOMPARE(marker(clicked), clicked == 3 ? EditableRecordSetModel::kNewRowMark : QString());
        QCOMPARE(cell(0, column), typed);
        QCOMPARE(stored()[0], QStringLiteral("3361|岡部　浩|4.23"));
    }

    // The list opened on a table that cannot be read says so, with the reason and the way on, in
    // a notice that hides no row; once the file is free and the list is back in front, it shows
    // the racers and the notice goes.
    void aTableThatCannotBeReadIsToldOnOpening()
    {
        app->close("DispList");
        settle();
        {
            // While this exclusive lock is held, the list cannot read the table.
            HeldDatabase other(db(), "BEGIN EXCLUSIVE");
            QVERIFY(other.held());
            openList();
            QVERIFY(notice()->isVisible());
            QCOMPARE(notice()->text(),
                     QStringLiteral("[Ban.mdb]を読めないため、選手を表示できません（%1）：ほかのプログラ"
                                    "ムが使っています。そのプログラムを閉じてから、[閉じる]で閉じて開"
                                    "き直してください")
                         .arg(QDir::toNativeSeparators(db())));
            // Nothing was read, so only the blank new row shows.
            QCOMPARE(model()->rowCount(), 1);
            auto* label = qobject_cast<FitLabel*>(notice());
            QVERIFY(label);
            // noticeRoomFault returns an empty text when the notice fits at 12 points, and
            // otherwise a text that QVERIFY2 reports.
            const QString fault = noticeRoomFault(label, 12);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QCOMPARE(label->font().pointSizeF(), 12.0);
            const QRect gridArea(grid->mapTo(list, QPoint(0, 0)), grid->size());
            // The notice must not overlap the grid, and it must lie wholly inside the list window.
            QVERIFY(!notice()->geometry().intersects(gridArea));
            QVERIFY(list->rect().contains(notice()->geometry()));
        }
        // Once the lock is gone, coming back in front reads the table again and the notice goes.
        comeBackInFront();
        QVERIFY(!notice()->isVisible());
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(cell(0, 0), QStringLiteral("3361"));
    }

    // Back in front under another program's lock, the list keeps the rows it read before and says
    // so; a later read that succeeds takes the notice away and shows the table as it is now.
    void backInFrontUnderALockTheRowsReadBeforeStay()
    {
        grid->setCurrentIndex(model()->index(1, 0));
        {
            HeldDatabase other(db(), "BEGIN EXCLUSIVE");
            QVERIFY(other.held());
            // The reread fails under the lock, so the rows read before and the current row stay in
            // place.
            comeBackInFront();
            QCOMPARE(notice()->text(), QStringLiteral("[Ban.mdb]を読めないため、読み直せませんでした。前に読んだ選手を"
                                                      "表示しています（%1）：ほかのプログラムが使っています")
                                           .arg(QDir::toNativeSeparators(db())));
            QVERIFY(notice()->isVisible());
            QCOMPARE(model()->rowCount(), 4);
            QCOMPARE(cell(1, 1), QStringLiteral("中野和裕"));
            QCOMPARE(grid->currentIndex().row(), 1);
        }
        // The change is made after the lock is released, so the next reread must show it.
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Namae = '中野' WHERE Touban = 3459"));
        comeBackInFront();
        QVERIFY(!notice()->isVisible());
        // The successful reread shows the new name, keeps row 1 current and hides the notice.
        QCOMPARE(cell(1, 1), QStringLiteral("中野"));
        QCOMPARE(grid->currentIndex().row(), 1);
    }

private:
    // Another screen comes in front, then the list again.
    void comeBackInFront()
    {
        // Activating the main screen first makes presenting the list a real return to the front,
        // which is when the list rereads the table.
        App::focus(main->command1);
        QVERIFY(QTest::qWaitForWindowActive(main));
        App::present(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
    }
    // The focus can be on the grid itself or on a widget inside it, such as its viewport or an
    // editor.
    bool isWithinGrid(QWidget* w) const { return w && (w == grid || grid->isAncestorOf(w)); }
};

QTEST_MAIN(RacerListGridTest)
#include "racer_list_grid_test.moc"
