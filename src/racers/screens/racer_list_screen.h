#pragma once

#include "common/screens/csv_builder.h"
#include "common/screens/screen.h"
#include "db/record_set.h"

class QLabel;
class QPlainTextEdit;
class RacerGridView;

// DispList: every racer in an editable grid, and the CSV file Ban10.csv built from the grid.
class RacerListScreen : public Screen, public CsvBuilder {
    Q_OBJECT
public:
    explicit RacerListScreen(App& app);
    ~RacerListScreen() override;
    void setUp() override;

    // Builds the CSV text from the grid, shows it in Text1 and writes Ban10.csv. True when the
    // file was written; otherwise the screen says why. Leaves CsvMade alone.
    bool buildCsvFile() override;

    RecordSet& recordSet() { return m_recordSet; }

protected:
    // Back in front, the grid shows the rows as the table holds them now.
    void changeEvent(QEvent* event) override;

private:
    void makeCsvFile();
    void closeList();
    void showNotice(const QString& text);
    void applyColumnWidths();

    RecordSet m_recordSet;
    RacerGridView* m_grid;
    QPlainTextEdit* m_csvText;
    QLabel* m_notice;
    bool m_opened = false;
};
