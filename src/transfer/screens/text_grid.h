#pragma once

#include <QTableView>
#include <QTableWidget>

// A grid of text cells counted from 0 with its headings inside: row 0 holds the column
// headings and column 0 the row labels, both fixed while the table rows scroll beneath them.
// It takes no typing; its focus handler is the signal gotFocus.
class TextGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TextGrid(QWidget* parent = nullptr);

    void setGridSize(int rows, int columns);
    int gridRows() const { return rowCount() + 1; }
    int gridColumns() const { return columnCount() + 1; }

    void setCellText(int row, int column, const QString& text);
    QString cellText(int row, int column) const;
    // Texts of a column (1 and up), in the heading row and in the table rows alike.
    void setColumnAlignment(int column, Qt::Alignment alignment);

    void setColumnWidthTwips(int column, int width);
    int columnWidthTwips(int column) const;
    void setRowHeightTwips(int row, int height);
    int rowHeightTwips(int row) const;

signals:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QTableWidgetItem* itemFor(int row, int column);
    QString m_corner;
};

// The read-only data grid over a record set; its focus handler is the signal gotFocus.
class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);
signals:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
};
