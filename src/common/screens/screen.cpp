#include "common/screens/screen.h"

#include "app/app.h"
#include "common/screens/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {
// How long a screen waits to be exposed before it paints anyway.
constexpr int kExposeWaitMs = 500;
} // namespace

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

void Screen::paintNow()
{
    if (!isVisible())
        return;
    // Only what the window system sends (the expose, paints, activation) and posted events are
    // handled: no key or click, no timer.
    constexpr auto kFlags =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    const QDeadlineTimer deadline(kExposeWaitMs);
    QPointer<Screen> self(this);
    const QPointer<QWidget> active = QApplication::activeWindow();
    auto waitFor = [&](const std::function<bool()>& done) {
        while (self && isVisible() && !done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(kFlags);
            if (self && !done())
                QThread::usleep(200);
        }
    };
    QWindow* window = windowHandle();
    if (window)
        waitFor([window] { return window->isExposed(); });
    if (!self)
        return;
    // A window that takes no keyboard, which some platforms activate all the same when it is
    // shown, gives it back to the window that had it.
    if (windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) && active && active != this && isActiveWindow()) {
        active->activateWindow();
        waitFor([&active] { return !active || active->isActiveWindow(); });
        if (!self)
            return;
    }
    repaint();
}

void Screen::releaseControls()
{
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (m_appAlive)
        QObject::disconnect(m_appAlive.data(), nullptr, this, nullptr);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void Screen::setFrameClose(std::function<void()> action)
{
    m_frameClose = std::move(action);
    if (m_frameCloseTimer)
        return;
    m_frameCloseTimer = new QTimer(this);
    m_frameCloseTimer->setSingleShot(true);
    m_frameCloseTimer->setInterval(0);
    connect(m_frameCloseTimer, &QTimer::timeout, this, [this] {
        // Hidden, disabled or ended meanwhile: the request has nothing left to act on.
        if (m_frameClose && isVisible() && isEnabled() && m_appAlive && !m_app.hasEnded())
            m_frameClose();
    });
}

void Screen::setFrameClose(QAbstractButton* control)
{
    setFrameClose([button = QPointer<QAbstractButton>(control)] {
        if (button)
            button->click();
    });
}

bool Screen::event(QEvent* event)
{
    if (passOnActivation(this, event, {backgroundRole()}))
        return true;
    return QWidget::event(event);
}

void Screen::closeEvent(QCloseEvent* event)
{
    event->ignore();
    // Several requests before the action runs are one.
    if (m_frameCloseTimer)
        m_frameCloseTimer->start();
}
