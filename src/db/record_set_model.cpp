/*
 * Passes a record set's change announcements on to the model's views and shows each field's
 * display text in a grid cell. The constructor routes every announcement to a virtual handler, so
 * a subclass can change how it is passed on while the begin/end pairs keep the record set's order.
 */
#include "db/record_set_model.h"

#include "db/record_set.h"

RecordSetModel::RecordSetModel(RecordSet& recordSet, QObject* parent)
    : QAbstractTableModel(parent), m_recordSet(recordSet)
{
    connect(&m_recordSet, &RecordSet::rowsAboutToBeReset, this, [this] { rowsAboutToBeReset(); });
    connect(&m_recordSet, &RecordSet::rowsReset, this, [this] { rowsReset(); });
    connect(&m_recordSet, &RecordSet::rowAboutToBeInserted, this, [this](int row) { rowAboutToBeInserted(row); });
    connect(&m_recordSet, &RecordSet::rowInserted, this, [this](int row) { rowInserted(row); });
    connect(&m_recordSet, &RecordSet::rowAboutToBeRemoved, this, [this](int row) { rowAboutToBeRemoved(row); });
    connect(&m_recordSet, &RecordSet::rowRemoved, this, [this](int row) { rowRemoved(row); });
    connect(&m_recordSet, &RecordSet::rowUpdated, this, [this](int row) { rowUpdated(row); });
    connect(&m_recordSet, &RecordSet::currentChanged, this, [this] { currentChanged(); });
    // Setting a field of the pending row changes what a cell shows, so it is handled like a move.
    connect(&m_recordSet, &RecordSet::pendingChanged, this, [this] { currentChanged(); });
}

void RecordSetModel::rowUpdated(int row)
{
    emit dataChanged(index(row, 0), index(row, kRacerFieldCount - 1));
}

// An edit shows in the current row's cells, and a dropped edit leaves them.
void RecordSetModel::currentChanged()
{
    // The whole grid is refreshed; the guard keeps an empty set from making invalid indexes at row
    // -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kRacerFieldCount - 1));
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_recordSet.rowCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRacerFieldCount;
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // EditRole gives the display text too, so an editor starts from what the cell shows.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_recordSet.displayTextAt(index.row(), index.column());
    return {};
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Out-of-range sections are refused before kRacerFields is indexed.
    if (orientation == Qt::Horizontal && section >= 0 && section < kRacerFieldCount)
        return QString::fromLatin1(kRacerFields[size_t(section)]);
    return {};
}
