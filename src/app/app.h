#pragma once

#include "common/paths.h"
#include "common/state.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class Platform;
class RecordSet;
class Screen;
class QWidget;

// Owns the project-wide state and the open screens. A screen reaches another only through it,
// by form name.
class App : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<Screen*(App&)>;
    // Told when a screen operation names a form that is not registered: a fault in the program,
    // never a user's doing. The default logs it and, in a debug build, stops the program.
    using UnknownScreenHandler = void (*)(const QString& formName, const char* operation);

    App(const QString& dataRoot, Platform& platform);
    ~App() override;

    Paths paths;
    ProjectState state;
    Platform& platform() const { return m_platform; }

    void registerScreen(const QString& formName, Factory factory);
    bool knows(const QString& formName) const { return m_factories.contains(formName); }

    // Installs the handler for unknown form names; returns the one it replaces. open, showAgain,
    // hide, close and disable tell it of a name that is not registered, and then do nothing.
    static UnknownScreenHandler setUnknownScreenHandler(UnknownScreenHandler handler);

    // Opens a screen: creates it when it is not loaded, shows, raises and activates it, and runs
    // its set-up. Null when no such screen is registered or the program has ended.
    Screen* open(const QString& formName);
    // The loaded screen of that name, or null (also for a name that is not registered).
    Screen* screen(const QString& formName) const;
    // Shows a loaded screen again as it was, without its set-up.
    void showAgain(const QString& formName);
    void hide(const QString& formName);
    // Closes and destroys a screen; the next opening creates it afresh.
    void close(const QString& formName);
    // Stores what was typed on a loaded screen and not yet stored (Screen::storeTyped). True when
    // the screen is not loaded or had nothing refused.
    bool storeTyped(const QString& formName);
    // Disables a loaded screen, which then takes no input.
    void disable(const QString& formName);
    // Shows, raises and activates a window, so that it has the keyboard also without a window manager.
    static void present(QWidget* window);
    // Gives a control the focus, activating its window first.
    static void focus(QWidget* control);

    // Ends the program at once: every screen is closed, nothing more is saved.
    void endProgram();
    bool hasEnded() const { return m_ended; }

    // The main racer screen's record set, which the import, the sort and the dialogs work through.
    RecordSet* mainRecordSet() const;
    void setMainRecordSet(RecordSet* recordSet);

signals:
    void screenClosed(const QString& formName);

private:
    // True when the name is registered; otherwise tells the unknown screen handler.
    bool isRegistered(const QString& formName, const char* operation) const;
    void activateFrontScreen(QWidget* leaving);

    Platform& m_platform;
    QStringList m_order; // form names, the one shown last at the end
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<Screen>> m_screens;
    QPointer<QObject> m_mainRecordSet; // a RecordSet
    bool m_ended = false;
};
