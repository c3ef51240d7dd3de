#pragma once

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
