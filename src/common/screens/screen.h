#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class App;
class QAbstractButton;
class QTimer;

// A screen of the program: a top-level window whose objectName is its form name.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(App& app, const QString& formName, Qt::WindowFlags flags = Qt::Window);

    // The set-up that runs each time the screen is opened, after it has been shown.
    virtual void setUp() {}

    // Stores what was typed on the screen and not yet stored, before the screen closes or another
    // screen reads the table it edits. False when that was refused: the screen has told why.
    virtual bool storeTyped() { return true; }

    // Maximised screens fill the available screen area.
    bool isMaximisedScreen() const { return m_maximised; }

protected:
    // For a screen whose controls use its members (a record set behind bound boxes and grids, a
    // slot of its own): ends the application's and App's connections to the screen and destroys
    // its child widgets while those members still live. The first call in such a destructor; the
    // QWidget destructor that runs later closes the window, which moves the focus and would reach
    // the screen's slots and members after they are gone.
    void releaseControls();
    void setMaximisedScreen(bool on) { m_maximised = on; }
    // What the window's own close control does on this screen: what its way back, its cancel or
    // its close does, or END where END is the only way off it. A screen that names nothing (a
    // progress window, which its work closes) refuses the close and stays.
    void setFrameClose(std::function<void()> action);
    // ... as a click on that control does (nothing while the control is disabled).
    void setFrameClose(QAbstractButton* control);
    // A close request is the window's own close control: the program closes its screens through
    // App and sends them none. The request is refused, and the action named for it runs once the
    // event is over, from the event loop as a click would: after the work under way, never inside
    // it, and not at all while the screen is hidden or disabled.
    void closeEvent(QCloseEvent* event) final;
    // A screen paints nothing but its background: when its window is activated or deactivated,
    // only the controls whose look changes with it are painted again.
    bool event(QEvent* event) override;
    // Paints the shown screen on the display at once, before the caller goes on with work that lets
    // no events run: a window just shown is exposed only once the window system has mapped it, and
    // until then a repaint reaches nothing. Waits a short while for that, handling no user input.
    // For a window shown before such work; a screen after which the event loop runs repaints
    // instead, and does not wait for the window system.
    void paintNow();
    // Places the window on the desktop; place and size in twips.
    void placeWindow(int left, int top, int width, int height);
    App& app() const { return m_app; }

private:
    App& m_app;
    // Null once the App is gone: a screen closed last may be destroyed after it.
    QPointer<QObject> m_appAlive;
    bool m_maximised = false;
    std::function<void()> m_frameClose;
    // A zero timer, not a posted call: the screens' waits for a window's exposure run no timers.
    QTimer* m_frameCloseTimer = nullptr;
};
