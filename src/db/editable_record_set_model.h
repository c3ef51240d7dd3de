#pragma once

#include "db/record_set_model.h"

// The model of an editable data grid: the stored rows, then one blank new row. A cell that is
// changed goes into the record set's current row (a new row is started for the blank one); the
// row is stored when the grid makes another row current. The vertical header marks the current
// row with a triangle (a pencil while it holds edits not yet stored) and the new row with "*".
// A new row that is stored stays where it is, and a new blank row is inserted after it.
class EditableRecordSetModel : public RecordSetModel {
    Q_OBJECT
public:
    static const QString kCurrentMark;
    static const QString kPendingMark;
    static const QString kNewRowMark;

    explicit EditableRecordSetModel(RecordSet& recordSet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Deletes stored rows from the table; the row after them becomes current.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    int newRow() const { return m_storedRows; }
    // The grid row of the record set's current row; the new row at the end of the table or while
    // a new row is being typed; -1 when none is current (right after a delete).
    int currentRow() const;
    // Makes a grid row current, storing the pending row first. False when the table refuses the
    // pending row: then nothing moves and the row keeps its edits.
    bool makeCurrent(int row);

protected:
    void rowsReset() override;
    void rowAboutToBeInserted(int) override {}
    void rowInserted(int row) override;
    void rowRemoved(int row) override;
    void rowUpdated(int row) override;
    void currentChanged() override;

private:
    int m_storedRows = 0; // the stored rows the views know of
};
