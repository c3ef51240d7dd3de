#pragma once

#include "common/failure_reason.h"

#include <QFrame>

class QLabel;
class QToolButton;
class RecordSet;

// A screen's navigator over its record set: a caption between the arrow buttons that move to the
// first, previous, next and last row. Its buttons never take the focus. The objectName given
// names the control; its buttons are that name followed by First, Prev, Next and Last.
class DataControl : public QFrame {
    Q_OBJECT
public:
    DataControl(QWidget* parent, const QString& name, const QString& caption);
    QString caption() const;

signals:
    void firstClicked();
    void previousClicked();
    void nextClicked();
    void lastClicked();

private:
    QLabel* m_caption;
};

// Reads the table of the main data control again, keeping its current racer (rereadKeepingRow),
// but never trades the rows held for a failed read: while the file cannot be read (another
// program holds it), the rows last read and the current row stay as they were. Returns why the
// file could not be read; None when it was read, or when a pending row kept it from being read.
FailureReason rereadHoldingRows(RecordSet& recordSet);

// What could not be done because Ban.mdb could not be read, with the file and the reason, in the
// words every screen uses: "[Ban.mdb]を読めないため、<what>（<file>）：<reason>".
QString tableNotReadText(const RecordSet& recordSet, FailureReason reason, const QString& what);
