#pragma once

#include "common/screens/screen.h"

class ClickableLabel;
class QLabel;
class QPushButton;

// Form1: the maximised backdrop that is shown first and stays behind every other screen. Its
// set-up prepares the data folder and the database file, then opens the terms screen.
class StartUpScreen : public Screen {
    Q_OBJECT
public:
    explicit StartUpScreen(App& app);
    void setUp() override;

protected:
    // A double-click on the bare background ends the program (a disabled screen gets none).
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Kyodaku: the terms of use and the accept button.
class TermsScreen : public Screen {
    Q_OBJECT
public:
    explicit TermsScreen(App& app);
    void setUp() override;
    // Tells what the start-up finished or undid after a crash; empty hides the line.
    void setRecoveryNotice(const QString& text);

private:
    QPushButton* m_accept;
    QLabel* m_recovered;
};

// Form5: the direction menu, leading to the venue map or to the saved days.
class DirectionMenu : public Screen {
    Q_OBJECT
public:
    explicit DirectionMenu(App& app);
    void setUp() override;

private:
    QPushButton* m_end;
};
