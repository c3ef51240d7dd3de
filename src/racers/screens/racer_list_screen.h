#pragma once

#include "common/failure_reason.h"
#include "common/screens/csv_builder.h"
#include "common/screens/screen.h"
#include "db/record_set.h"

class FitLabel;
class QPlainTextEdit;
class RacerGridView;

// DispList: every racer in an editable grid, and the CSV file Ban10.csv built from the grid.
class RacerListScreen : public Screen, public CsvBuilder {
    Q_OBJECT
public:
    explicit RacerListScreen(App& app);
    ~RacerListScreen() override;
    void setUp() override;
    // Stores the row being edited in the grid. False when the table refused it: the list says why
    // and the row stays as typed.
    bool storeTyped() override;

    // Builds the CSV text from the grid, shows it in Text1 and writes Ban10.csv. True when the
    // file was written; otherwise the screen says why. Leaves CsvMade alone.
    bool buildCsvFile() override;
    QString csvFailure() const override { return m_csvFailure; }

    RecordSet& recordSet() { return m_recordSet; }

protected:
    // Back in front, the grid shows the rows as the table holds them now.
    void changeEvent(QEvent* event) override;

private:
    void makeCsvFile();
    void closeList();
    void showNotice(const QString& text);
    // Says why the table could not be read, and whether the rows shown are the ones read before;
    // None takes such a notice away.
    void tellUnread(FailureReason reason);
    // A notice about a refused row, which goes once the row is stored or dropped.
    void showRefusal(const QString& text);
    // After the table refused the row being left or a delete: a row that is gone from the file,
    // or holds another racer now, can never be stored or deleted, so it is dropped and the table
    // shown as stored. Returns why the file refused it; None when the table refused the values
    // of the row still pending, which the user corrects or drops with Escape.
    FailureReason settleRefusedRow();
    void tellStoreRefused();
    void applyColumnWidths();

    RecordSet m_recordSet;
    RacerGridView* m_grid;
    QPlainTextEdit* m_csvText;
    FitLabel* m_notice;
    QString m_csvFailure; // why the last build of Ban10.csv failed
    bool m_opened = false;
    bool m_refusalShown = false;
    bool m_unreadTold = false;
};
