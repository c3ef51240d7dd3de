#pragma once

#include <QPointer>
#include <QTableView>

class EditableRecordSetModel;
class RecordSet;

// The editable data grid over a record set: a cell edit goes into the current row, which is
// stored when another row becomes current; a row the table refuses keeps the grid on it. The
// Delete key deletes the selected rows, from the lowest up, until one is refused; Escape drops the
// current row's edits.
class RacerGridView : public QTableView {
    Q_OBJECT
public:
    RacerGridView(QWidget* parent, RecordSet& recordSet);

    EditableRecordSetModel* racerModel() const { return m_model; }
    // Puts the text of the cell being edited into the current row and closes its editor.
    void commitOpenEditor();
    bool hasOpenEditor() const { return !m_editor.isNull(); }

signals:
    // The table refused the row being left: the grid stays on it.
    void rowRefused();
    // The table refused to delete a selected row: it and the selected rows above it stay.
    void deleteRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class RacerGridSelection;
    friend class RacerGridDelegate;
    void followRecordSet();

    RecordSet& m_recordSet;
    EditableRecordSetModel* m_model;
    QPointer<QWidget> m_editor;
    bool m_following = false;
};
