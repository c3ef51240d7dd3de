/*
 * Implements the two grids of the transfer preview, whose focus-in handlers emit gotFocus after
 * the base handling. TextGrid maps grid coordinates onto a QTableWidget. Grid row 0 is the
 * horizontal header and grid column 0 the vertical header. The corner is a stored string, and any
 * other grid cell (r, c) is table item (r-1, c-1). Items are created only when a cell is written
 * or aligned, and sizes are set and read in twips. RecordGrid is a read-only view with fixed row
 * heights.
 */
#include "transfer/screens/text_grid.h"

#include "common/screens/widgets.h"

#include <QHeaderView>

TextGrid::TextGrid(QWidget* parent) : QTableWidget(parent)
{
    // The grid takes no editing and selects one cell at a time. Tab leaves the grid rather than
    // moving among its cells. Fixed sections with a one-pixel minimum let the twip sizes set any
    // width or height.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
}

void TextGrid::setGridSize(int rows, int columns)
{
    // The counts include the heading row and the label column. For example, setGridSize(11, 7)
    // gives 10 table rows and 6 table columns, and a count of 1 or less gives none.
    setRowCount(std::max(rows - 1, 0));
    setColumnCount(std::max(columns - 1, 0));
}

QTableWidgetItem* TextGrid::itemFor(int row, int column)
{
    // Positions outside the grid and the corner both give null. The corner has no item; its text
    // lives in m_corner.
    if (row < 0 || column < 0 || row >= gridRows() || column >= gridColumns() || (row == 0 && column == 0))
        return nullptr;
    if (row == 0) {
        // Header items are created on first use. For example, (0, 4) is the horizontal header item
        // of table column 3.
        if (!horizontalHeaderItem(column - 1))
            setHorizontalHeaderItem(column - 1, new QTableWidgetItem);
        return horizontalHeaderItem(column - 1);
    }
    if (column == 0) {
        if (!verticalHeaderItem(row - 1))
            setVerticalHeaderItem(row - 1, new QTableWidgetItem);
        return verticalHeaderItem(row - 1);
    }
    // A new cell copies its heading's alignment, so a cell first written after setColumnAlignment
    // still matches its column.
    if (!item(row - 1, column - 1)) {
        auto* cell = new QTableWidgetItem;
        if (const QTableWidgetItem* heading = horizontalHeaderItem(column - 1))
            cell->setTextAlignment(Qt::Alignment(heading->textAlignment()));
        setItem(row - 1, column - 1, cell);
    }
    return item(row - 1, column - 1);
}

void TextGrid::setCellText(int row, int column, const QString& text)
{
    if (row == 0 && column == 0) {
        m_corner = text;
        return;
    }
    // Text for a position outside the grid is dropped without notice.
    if (QTableWidgetItem* cell = itemFor(row, column))
        cell->setText(text);
}

QString TextGrid::cellText(int row, int column) const
{
    if (row == 0 && column == 0)
        return m_corner;
    // Reading never creates an item, so a cell that was never written reads as an empty string.
    const QTableWidgetItem* cell = row == 0      ? horizontalHeaderItem(column - 1)
                                   : column == 0 ? verticalHeaderItem(row - 1)
                                                 : item(row - 1, column - 1);
    return cell ? cell->text() : QString();
}

void TextGrid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 1 || column >= gridColumns())
        return;
    // itemFor cannot return null here, because the column was checked and row stays inside the
    // grid; row 0 gives the heading item.
    for (int row = 0; row < gridRows(); ++row)
        itemFor(row, column)->setTextAlignment(alignment);
}

void TextGrid::setColumnWidthTwips(int column, int width)
{
    // Column 0's width is the vertical header's fixed width, just as row 0's height below is the
    // horizontal header's.
    if (column == 0)
        verticalHeader()->setFixedWidth(twips(width));
    else
        setColumnWidth(column - 1, twips(width));
}

int TextGrid::columnWidthTwips(int column) const
{
    // The value is read from the pixel size in force and converted back to twips.
    return pixelsToTwips(column == 0 ? verticalHeader()->width() : columnWidth(column - 1));
}

void TextGrid::setRowHeightTwips(int row, int height)
{
    if (row == 0)
        horizontalHeader()->setFixedHeight(twips(height));
    else
        setRowHeight(row - 1, twips(height));
}

int TextGrid::rowHeightTwips(int row) const
{
    return pixelsToTwips(row == 0 ? horizontalHeader()->height() : rowHeight(row - 1));
}

void TextGrid::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // The signal is emitted after the base handler, so the grid already has the focus when the
    // screen's handler runs.
    emit gotFocus();
}

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    // Only row heights are fixed. Column widths are set by the preview screen each time this grid
    // gets the focus.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void RecordGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit gotFocus();
}
