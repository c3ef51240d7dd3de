#include "common/screens/screen.h"

#include "common/screens/app.h"
#include "common/screens/widgets.h"

#include <QApplication>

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
    if (m_appAlive) // a destroyed App took its connections with it
        QObject::disconnect(&m_app, nullptr, this, nullptr);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}
