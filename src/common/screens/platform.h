#pragma once

#include <QDate>
#include <QString>

// What the screens need of the desktop, injected so tests can see and answer it.
class Platform {
public:
    virtual ~Platform() = default;
    virtual void beep() = 0;
    // A message box with one OK button that waits for the user.
    virtual void messageBox(const QString& title, const QString& text) = 0;
    // Called once every screen is closed: stops the run.
    virtual void endProgram() = 0;
    // Lets pending window events run.
    virtual void letEventsRun() = 0;
    virtual QDate today() const = 0;
};

class DesktopPlatform : public Platform {
public:
    void beep() override;
    void messageBox(const QString& title, const QString& text) override;
    void endProgram() override;
    void letEventsRun() override;
    QDate today() const override;
};
