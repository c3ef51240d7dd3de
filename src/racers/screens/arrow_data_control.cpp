/*
 * A frame with four arrow buttons and a caption that moves a shared record set to its first,
 * previous, next or last row. Each arrow runs the optional beforeMove hook, then its move, then
 * emits moved. The record set is held by reference and must outlive the frame. Neither the buttons
 * nor the caption take focus, so a click leaves the keyboard focus where it was.
 */
#include "racers/screens/arrow_data_control.h"

#include "common/screens/widgets.h"
#include "db/record_set.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ArrowDataControl::ArrowDataControl(QWidget* parent, RecordSet& recordSet, const QString& caption, int left, int top,
                                   int width, int height)
    : QFrame(parent), m_recordSet(recordSet)
{
    setObjectName(QStringLiteral("datBan"));
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::NoFocus);
    setColours(this, colours::black, colours::white);
    placeTwips(this, left, top, width, height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(addArrow(QStringLiteral("datBanFirst"), QStringLiteral("|◀"), &ArrowDataControl::first));
    layout->addWidget(addArrow(QStringLiteral("datBanPrev"), QStringLiteral("◀"), &ArrowDataControl::previous));
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("datBanCaption"));
    label->setFont(jpFont(9, false));
    label->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label, 1);
    layout->addWidget(addArrow(QStringLiteral("datBanNext"), QStringLiteral("▶"), &ArrowDataControl::next));
    layout->addWidget(addArrow(QStringLiteral("datBanLast"), QStringLiteral("▶|"), &ArrowDataControl::last));
}

QToolButton* ArrowDataControl::addArrow(const QString& name, const QString& text, void (ArrowDataControl::*action)())
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setFont(jpFont(7, false));
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The order is fixed on every arrow: the hook sees the record set still on the old row, and
    // the moved signal always follows the move, whether or not the move succeeded.
    connect(b, &QToolButton::clicked, this, [this, action] {
        if (beforeMove)
            beforeMove();
        (this->*action)();
        finish();
    });
    return b;
}

void ArrowDataControl::first() { m_recordSet.moveFirst(); }

void ArrowDataControl::previous() { m_recordSet.movePrevious(); }

void ArrowDataControl::next()
{
    // Steps forward only from a row before the last. With position 4 of 5 rows, or with no current
    // row (position -1), moveLast is called instead.
    if (m_recordSet.position() >= 0 && m_recordSet.position() < m_recordSet.rowCount() - 1)
        m_recordSet.moveNext();
    else
        m_recordSet.moveLast();
}

void ArrowDataControl::last() { m_recordSet.moveLast(); }

// Carries false while a row is still pending, which happens when the move left an edit or a new
// row being typed, and true otherwise.
void ArrowDataControl::finish() { emit moved(!m_recordSet.isPending()); }
