#include "racers/screens/racer_grid.h"

#include "db/editable_record_set_model.h"
#include "db/record_set.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

// Moves the record set before the grid's current row changes, and refuses the change when the
// table refuses the row being left.
class RacerGridSelection : public QItemSelectionModel {
public:
    RacerGridSelection(RacerGridView* view, EditableRecordSetModel* model)
        : QItemSelectionModel(model, view), m_view(view)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        EditableRecordSetModel* model = m_view->m_model;
        if (index.isValid() && !m_view->m_following && index.row() != model->currentRow()) {
            m_view->commitOpenEditor();
            if (!model->makeCurrent(index.row())) {
                emit m_view->rowRefused();
                return;
            }
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    RacerGridView* m_view;
};

class RacerGridDelegate : public QStyledItemDelegate {
public:
    explicit RacerGridDelegate(RacerGridView* view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_view->m_editor = editor;
        return editor;
    }

private:
    RacerGridView* m_view;
};

RacerGridView::RacerGridView(QWidget* parent, RecordSet& recordSet) : QTableView(parent), m_recordSet(recordSet)
{
    m_model = new EditableRecordSetModel(recordSet, this);
    setModel(m_model);
    QItemSelectionModel* defaultSelection = selectionModel();
    setSelectionModel(new RacerGridSelection(this, m_model));
    delete defaultSelection;
    setItemDelegate(new RacerGridDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(&m_recordSet, &RecordSet::currentChanged, this, &RacerGridView::followRecordSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &RacerGridView::followRecordSet);
    followRecordSet();
}

void RacerGridView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState || !m_editor)
        return;
    QWidget* editor = m_editor;
    m_editor = nullptr;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The grid's current row is the record set's current row, however the record set moved.
void RacerGridView::followRecordSet()
{
    const int row = m_model->currentRow();
    if (row < 0 || (currentIndex().isValid() && currentIndex().row() == row))
        return;
    m_following = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex index = m_model->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    m_following = false;
}

// A press on another row moves the record set first. When the table refuses the row being left,
// the press does nothing more: the highlighted cell, the current cell and the row marker all stay
// on the refused row (the view would otherwise select the pressed cell all the same).
void RacerGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() != m_model->currentRow()) {
        commitOpenEditor();
        if (!m_model->makeCurrent(index.row())) {
            emit rowRefused();
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void RacerGridView::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete) {
            QList<int> rows;
            for (const QModelIndex& index : selectionModel()->selectedRows())
                rows << index.row();
            std::sort(rows.begin(), rows.end(), std::greater<int>());
            for (int row : rows) {
                if (!m_model->removeRows(row, 1)) {
                    // The row being left was refused, or the delete: the selected rows above stay.
                    if (m_recordSet.isPending())
                        emit rowRefused();
                    else
                        emit deleteRefused();
                    break;
                }
            }
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            m_recordSet.cancelUpdate();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
