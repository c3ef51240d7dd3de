#pragma once

#include <QAbstractTableModel>

class RecordSet;

// A table model over a record set for the data grids: one column a field, headed by the field's
// name, each cell the field's display text. Read-only here; EditableRecordSetModel adds editing.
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
    // The record set's rows changed (a store, a delete, a re-read): the read-only grid resets.
    virtual void tableChanged();

    RecordSet& m_recordSet;
};
