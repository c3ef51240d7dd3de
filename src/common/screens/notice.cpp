/*
 * The notice window lays out its message and two buttons once. It beeps each time setUp opens it.
 * Its closing goes through the application object by the form name it carries as objectName, the
 * same way for the button and for Escape.
 */
#include "common/screens/notice.h"

#include "app/app.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"

#include <QKeyEvent>

Notice::Notice(App& app, const QString& formName, const QString& message) : Screen(app, formName)
{
    setWindowTitle(formName);
    // Place and size are given in twips, as are the label and button rectangles below.
    placeWindow(3390, 2895, 6015, 3780);
    setBackground(this, colours::darkRed);
    m_message = makeLabel(this, "Label1", message, 840, 480, 4455, 2055, colours::red, colours::yellow, 15.75);
    // A message that its place would break mid-sentence, or hold only in small type, takes the
    // width of the window above the buttons.
    m_message->setRoomToGrow(twipsRect(240, 240, 5535, 2520), kNoticeSmallestPoints);
    auto* close = makeButton(this, "Command2", QStringLiteral("閉じる(&C)"), 2280, 2880, 1575, 615, 15.75);
    auto* end = makeButton(this, "Command1", QStringLiteral("END(&X)"), 4440, 2880, 1215, 615, 15.75);
    setTabOrder(close, end);
    // Closing goes through the application by form name and does not close the widget directly, so
    // the application can keep track of which screens are open.
    connect(close, &QPushButton::clicked, this, [this] { this->app().close(objectName()); });
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(close);
}

void Notice::setUp()
{
    update();
    app().platform().beep();
}

void Notice::setMessage(const QString& message)
{
    m_message->setText(message);
}

void Notice::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes the notice. Any other key, or Escape with a modifier, goes on to
    // Screen's own handling.
    if (m_closesOnEscape && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        app().close(objectName());
        return;
    }
    Screen::keyPressEvent(event);
}
