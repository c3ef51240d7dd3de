#pragma once

#include <QPointer>
#include <QWidget>

class App;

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

    // A window that only tells something or serves the screen that opened it (a notice, a dialog,
    // a reading screen, a progress window): left on its own, it offers no way on.
    bool isSubordinate() const { return m_subordinate; }

protected:
    // For a screen whose controls use its members (a record set behind bound boxes and grids, a
    // slot of its own): ends the application's and App's connections to the screen and destroys
    // its child widgets while those members still live. The first call in such a destructor; the
    // QWidget destructor that runs later closes the window, which moves the focus and would reach
    // the screen's slots and members after they are gone.
    void releaseControls();
    void setMaximisedScreen(bool on) { m_maximised = on; }
    void setSubordinate(bool on) { m_subordinate = on; }
    // Closed by its frame, a screen may leave nothing the user can act on: the program then ends,
    // as END ends it. Subclasses that handle the close chain to this.
    void closeEvent(QCloseEvent* event) override;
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
    bool m_subordinate = false;
};
