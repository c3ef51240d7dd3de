#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;
class RecordSet;

// A screen's navigator over its record set: a caption between the arrows to the first, previous,
// next and last row. The arrows never take the focus, so a box being typed into keeps it. The
// next arrow stays on the last row, and the previous arrow on the first.
class ArrowDataControl : public QFrame {
    Q_OBJECT
public:
    ArrowDataControl(QWidget* parent, RecordSet& recordSet, const QString& caption, int left, int top, int width,
                     int height);

    // Runs before every move (a grid commits the cell being edited).
    std::function<void()> beforeMove;

signals:
    // After an arrow: false when the table refused the row being left, which stays current.
    void moved(bool stored);

private:
    QToolButton* addArrow(const QString& name, const QString& text, void (ArrowDataControl::*action)());
    void first();
    void previous();
    void next();
    void last();
    void finish();

    RecordSet& m_recordSet;
};
