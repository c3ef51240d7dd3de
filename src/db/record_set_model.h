#pragma once

#include <QAbstractTableModel>

class RecordSet;

// A table model over a record set for the data grids: one column a field, headed by the field's
// name, each cell the field's display text. Read-only here; EditableRecordSetModel adds editing.
// The record set announces each change before it makes it, and the model passes the
// announcement on to its views in the same order.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordSetModel(RecordSet& recordSet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    RecordSet& recordSet() const { return m_recordSet; }

protected:
    // The record set's announcements; each about-to call is followed by its counterpart.
    virtual void rowsAboutToBeReset() { beginResetModel(); }
    virtual void rowsReset() { endResetModel(); }
    virtual void rowAboutToBeInserted(int row) { beginInsertRows({}, row, row); }
    virtual void rowInserted(int) { endInsertRows(); }
    virtual void rowAboutToBeRemoved(int row) { beginRemoveRows({}, row, row); }
    virtual void rowRemoved(int) { endRemoveRows(); }
    virtual void rowUpdated(int row);
    // The current row moved or the pending row changed: the cells that show it change.
    virtual void currentChanged();

    RecordSet& m_recordSet;
};
