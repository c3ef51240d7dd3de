#include "db/editable_record_set_model.h"

#include "db/record_set.h"

const QString EditableRecordSetModel::kCurrentMark = QStringLiteral("▶");
const QString EditableRecordSetModel::kPendingMark = QStringLiteral("✎");
const QString EditableRecordSetModel::kNewRowMark = QStringLiteral("*");

EditableRecordSetModel::EditableRecordSetModel(RecordSet& recordSet, QObject* parent)
    : RecordSetModel(recordSet, parent), m_storedRows(recordSet.rowCount())
{
}

int EditableRecordSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_storedRows + 1;
}

QVariant EditableRecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // The blank row; a new row the record set has just stored shows its stored values until the
    // blank row after it is inserted.
    if (index.row() == m_storedRows && index.row() >= m_recordSet.rowCount() &&
        (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (m_recordSet.mode() != RecordSet::Mode::AddNew)
            return QString();
        return RecordSet::displayTextOf(m_recordSet.field(QString::fromLatin1(kRacerFields[size_t(index.column())])));
    }
    return RecordSetModel::data(index, role);
}

bool EditableRecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // An editor closed without a change begins no edit, so an untouched row is never stored.
    if (index.row() == currentRow() && data(index, Qt::EditRole).toString() == text)
        return true;
    if (!makeCurrent(index.row()))
        return false;
    if (index.row() == m_storedRows && m_recordSet.mode() != RecordSet::Mode::AddNew && !m_recordSet.addNew())
        return false;
    return m_recordSet.setField(QString::fromLatin1(kRacerFields[size_t(index.column())]), text);
}

Qt::ItemFlags EditableRecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant EditableRecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole)
            return {};
        if (section == currentRow())
            return m_recordSet.isPending() ? kPendingMark : kCurrentMark;
        return section == m_storedRows ? kNewRowMark : QString();
    }
    return RecordSetModel::headerData(section, orientation, role);
}

int EditableRecordSetModel::currentRow() const
{
    if (m_recordSet.mode() == RecordSet::Mode::AddNew)
        return m_storedRows;
    const int pos = m_recordSet.position();
    if (pos < 0)
        return -1;
    return qMin(pos, m_storedRows);
}

bool EditableRecordSetModel::makeCurrent(int row)
{
    if (row < 0 || row > m_storedRows)
        return false;
    if (row == currentRow())
        return true;
    m_recordSet.moveTo(row);
    return !m_recordSet.isPending();
}

bool EditableRecordSetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0)
        return false;
    if (row + count > m_storedRows && m_recordSet.mode() == RecordSet::Mode::AddNew)
        m_recordSet.cancelUpdate(); // the new row being typed is dropped, never stored
    // The record set announces each row it deletes, and the views hear of it from there.
    bool all = true;
    for (int r = qMin(row + count, m_storedRows) - 1; r >= row; --r) {
        if (!makeCurrent(r)) {
            all = false;
            break;
        }
        if (!m_recordSet.deleteCurrent())
            all = false;
    }
    m_recordSet.moveTo(qMin(row, m_storedRows));
    return all;
}

void EditableRecordSetModel::rowsReset()
{
    m_storedRows = m_recordSet.rowCount();
    RecordSetModel::rowsReset();
}

void EditableRecordSetModel::rowInserted(int row)
{
    // The new row was stored in the blank row's place: it shows its stored values, then a new
    // blank row follows it.
    emit dataChanged(index(row, 0), index(row, kRacerFieldCount - 1));
    beginInsertRows({}, row + 1, row + 1);
    m_storedRows = m_recordSet.rowCount();
    endInsertRows();
}

void EditableRecordSetModel::rowRemoved(int)
{
    m_storedRows = m_recordSet.rowCount();
    RecordSetModel::rowRemoved(0);
}

void EditableRecordSetModel::rowUpdated(int row)
{
    RecordSetModel::rowUpdated(row);
    emit headerDataChanged(Qt::Vertical, row, row);
}

void EditableRecordSetModel::currentChanged()
{
    emit dataChanged(index(0, 0), index(m_storedRows, kRacerFieldCount - 1));
    emit headerDataChanged(Qt::Vertical, 0, m_storedRows);
}
