#pragma once

#include <QWidget>

class App;

// A screen of the program: a top-level window whose objectName is its form name.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(App& app, const QString& formName, Qt::WindowFlags flags = Qt::Window);

    // The set-up that runs each time the screen is opened, after it has been shown.
    virtual void setUp() {}

    // Maximised screens fill the available screen area.
    bool isMaximisedScreen() const { return m_maximised; }

protected:
    void setMaximisedScreen(bool on) { m_maximised = on; }
    // Places the window on the desktop; place and size in twips.
    void placeWindow(int left, int top, int width, int height);
    App& app() const { return m_app; }

private:
    App& m_app;
    bool m_maximised = false;
};
