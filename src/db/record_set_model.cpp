#include "db/record_set_model.h"

#include "db/record_set.h"

RecordSetModel::RecordSetModel(RecordSet& recordSet, QObject* parent) : QAbstractTableModel(parent), m_recordSet(recordSet)
{
    connect(&m_recordSet, &RecordSet::rowsChanged, this, [this] { tableChanged(); });
}

void RecordSetModel::tableChanged()
{
    beginResetModel();
    endResetModel();
}

int RecordSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_recordSet.rowCount(); }

int RecordSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRacerFieldCount; }

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_recordSet.displayTextAt(index.row(), index.column());
    return {};
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < kRacerFieldCount)
        return QString::fromLatin1(kRacerFields[size_t(section)]);
    return {};
}
