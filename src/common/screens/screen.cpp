#include "common/screens/screen.h"

#include "common/screens/widgets.h"

Screen::Screen(App& app, const QString& formName, Qt::WindowFlags flags) : QWidget(nullptr, flags), m_app(app)
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(jpFont(9));
}

void Screen::placeWindow(int left, int top, int width, int height)
{
    setGeometry(twipsRect(left, top, width, height));
}
