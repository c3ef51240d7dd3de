/*
 * Keeps a factory per form name and at most one loaded screen per name, created on first open and
 * looked up by name afterwards. m_order records the names in the order they were last shown, and
 * activateFrontScreen walks it backwards to hand the keyboard on when the active screen is hidden
 * or closed. Every by-name operation first checks the name against the factories and reports an
 * unknown one through a replaceable handler. After endProgram, open refuses to create or show
 * anything.
 */
#include "app/app.h"

#include "common/screens/platform.h"
#include "common/screens/screen.h"
#include "db/record_set.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace {
void reportUnknownScreen(const QString& formName, const char* operation)
{
    qCritical("App::%s: no screen is registered as \"%s\"", operation, qUtf8Printable(formName));
    Q_ASSERT_X(false, operation, "no screen is registered under that name");
}

// The default handler, which setUnknownScreenHandler restores when it is given null.
App::UnknownScreenHandler unknownScreenHandler = &reportUnknownScreen;
} // namespace

App::UnknownScreenHandler App::setUnknownScreenHandler(UnknownScreenHandler handler)
{
    // A null handler is never stored, so isRegistered can call the handler without a check.
    return std::exchange(unknownScreenHandler, handler ? handler : &reportUnknownScreen);
}

bool App::isRegistered(const QString& formName, const char* operation) const
{
    if (m_factories.contains(formName))
        return true;
    unknownScreenHandler(formName, operation);
    return false;
}

App::App(const QString& dataRoot, Platform& platform) : paths(dataRoot), m_platform(platform) {}

App::~App()
{
    // The map is copied and cleared before any deletion, so a screen being destroyed finds no
    // loaded screens through screen(). Entries whose screen is already gone hold null, and
    // deleting null does nothing.
    const auto screens = m_screens;
    m_screens.clear();
    for (const QPointer<Screen>& s : screens)
        delete s.data();
}

void App::registerScreen(const QString& formName, Factory factory)
{
    m_factories.insert(formName, std::move(factory));
}

Screen* App::screen(const QString& formName) const
{
    const auto it = m_screens.constFind(formName);
    return it == m_screens.constEnd() ? nullptr : it->data();
}

void App::present(QWidget* window)
{
    if (!window)
        return;
    // A maximised screen is first given the primary screen's available area, then shown maximised.
    if (auto* s = qobject_cast<Screen*>(window); s && s->isMaximisedScreen()) {
        if (QScreen* desk = QGuiApplication::primaryScreen())
            s->setGeometry(desk->availableGeometry());
        s->showMaximized();
    } else {
        window->show();
    }
    window->raise();
    // A window that takes no keyboard (a progress window) leaves it where it is.
    if (!window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        window->activateWindow();
}

void App::focus(QWidget* control)
{
    if (!control)
        return;
    QWidget* window = control->window();
    if (window && !window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    }
    control->setFocus(Qt::OtherFocusReason);
}

Screen* App::open(const QString& formName)
{
    // The name is checked before m_ended, so an unknown name is still reported after the program
    // has ended.
    if (!isRegistered(formName, "open") || m_ended)
        return nullptr;
    Screen* s = screen(formName);
    if (!s) {
        // When the factory returns null, nothing is stored and the name stays unloaded.
        s = m_factories.value(formName)(*this);
        if (!s)
            return nullptr;
        m_screens.insert(formName, s);
    }
    present(s);
    // removeAll followed by append keeps each name once, at the end as the most recently shown.
    m_order.removeAll(formName);
    m_order.append(formName);
    // setUp may end in the screen's deletion; the guard then returns null instead of a dangling
    // pointer.
    QPointer<Screen> guard(s);
    s->setUp();
    return guard.data();
}

void App::showAgain(const QString& formName)
{
    if (!isRegistered(formName, "showAgain"))
        return;
    if (Screen* s = screen(formName)) {
        present(s);
        m_order.removeAll(formName);
        m_order.append(formName);
    }
}

void App::activateFrontScreen(QWidget* leaving)
{
    // Without a window manager nothing becomes active when the active window goes away, and the
    // keyboard would be dead: give it to the screen shown most recently that is still shown.
    if (m_ended || !leaving || !leaving->isActiveWindow())
        return;
    // Searches from the most recently shown screen backwards, skipping the one that is leaving.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        Screen* s = screen(*it);
        if (s && s != leaving && s->isVisible()) {
            s->raise();
            s->activateWindow();
            return;
        }
    }
}

void App::hide(const QString& formName)
{
    if (!isRegistered(formName, "hide"))
        return;
    if (Screen* s = screen(formName)) {
        // Runs before hide, because activateFrontScreen acts only while the leaving screen is
        // still the active window.
        activateFrontScreen(s);
        s->hide();
    }
}

void App::close(const QString& formName)
{
    if (!isRegistered(formName, "close"))
        return;
    // take removes the entry first, so screen() already returns null for this name. The actual
    // deletion waits for deferred deletions to run.
    QPointer<Screen> s = m_screens.take(formName);
    m_order.removeAll(formName);
    if (!s)
        return;
    activateFrontScreen(s);
    s->hide();
    s->deleteLater();
    emit screenClosed(formName);
}

RecordSet* App::mainRecordSet() const
{
    return static_cast<RecordSet*>(m_mainRecordSet.data());
}

void App::setMainRecordSet(RecordSet* recordSet)
{
    m_mainRecordSet = recordSet;
}

bool App::storeTyped(const QString& formName)
{
    // An unknown name counts as nothing refused.
    if (!isRegistered(formName, "storeTyped"))
        return true;
    Screen* s = screen(formName);
    return !s || s->storeTyped();
}

void App::disable(const QString& formName)
{
    if (!isRegistered(formName, "disable"))
        return;
    if (Screen* s = screen(formName))
        s->setEnabled(false);
}

void App::endProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    // The names are copied first because close removes entries from m_screens while the loop runs.
    const QStringList names = m_screens.keys();
    for (const QString& name : names)
        close(name);
    // The platform hears of the end only after every screen has been closed.
    m_platform.endProgram();
}
