#include "common/screens/screen.h"

#include "common/screens/app.h"
#include "common/screens/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

Screen::Screen(App& app, const QString& formName, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_app(app), m_appAlive(&app)
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(jpFont(9));
}

void Screen::placeWindow(int left, int top, int width, int height)
{
    setGeometry(twipsRect(left, top, width, height));
}

void Screen::releaseControls()
{
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (m_appAlive)
        QObject::disconnect(m_appAlive.data(), nullptr, this, nullptr);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void Screen::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Only the frame's close control sends a spontaneous close; the program closes screens through
    // App. Whatever the screen does on its close has been done when the check runs.
    if (event->spontaneous() && m_appAlive)
        QTimer::singleShot(0, m_appAlive.data(), [&app = m_app] { app.endIfNoWayOn(); });
}
