/*
 * Builds the navigator frame: a sunken panel whose row layout holds the first and previous arrows,
 * a caption that takes the spare width, then the next and last arrows. Each arrow's click is
 * passed on as the control's own signal, so the screen that owns it decides what each move does.
 */
#include "racers/screens/data_control.h"

#include "common/screens/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
QToolButton* arrowButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    // Clicking an arrow leaves the focus where it was, so a box being typed into keeps it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    // Fixed width and expanding height: the arrows fill the frame's height, and only the caption
    // widens, since it is added with stretch 1.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return b;
}
} // namespace

DataControl::DataControl(QWidget* parent, const QString& name, const QString& caption) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    QToolButton* first = arrowButton(this, name + QStringLiteral("First"), QStringLiteral("|◀"));
    QToolButton* previous = arrowButton(this, name + QStringLiteral("Prev"), QStringLiteral("◀"));
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(name + QStringLiteral("Caption"));
    m_caption->setFont(jpFont(12));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFocusPolicy(Qt::NoFocus);
    setColours(m_caption, colours::black, colours::white);
    QToolButton* next = arrowButton(this, name + QStringLiteral("Next"), QStringLiteral("▶"));
    QToolButton* last = arrowButton(this, name + QStringLiteral("Last"), QStringLiteral("▶|"));
    layout->addWidget(first);
    layout->addWidget(previous);
    layout->addWidget(m_caption, 1);
    layout->addWidget(next);
    layout->addWidget(last);
    // These are signal-to-signal connections: a click emits the matching signal directly, and the
    // clicked flag is dropped.
    connect(first, &QToolButton::clicked, this, &DataControl::firstClicked);
    connect(previous, &QToolButton::clicked, this, &DataControl::previousClicked);
    connect(next, &QToolButton::clicked, this, &DataControl::nextClicked);
    connect(last, &QToolButton::clicked, this, &DataControl::lastClicked);
}

QString DataControl::caption() const { return m_caption->text(); }
