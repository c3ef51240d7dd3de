#pragma once

// Stand-ins for the screens of other subsystems that the navigation leads to.

#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"
#include "navigation/screens/register_navigation.h"
#include "racers/screens/missing_card_notice.h"
#include "support/test_support.h"

#include <QLabel>
#include <QPushButton>

// A screen that counts its set-ups and holds one button that takes the focus.
class FakeScreen : public Screen {
public:
    int setUps = 0;
    QPushButton* button;
    FakeScreen(App& app, const QString& name, bool maximised = false) : Screen(app, name)
    {
        setMaximisedScreen(maximised);
        placeWindow(600, 600, 6000, 4000);
        button = makeButton(this, QStringLiteral("Command1"), QStringLiteral("&Go"), 120, 120, 1500, 495);
    }
    void setUp() override { ++setUps; }
};

// The main racer screen as far as the venue map needs it: its set-up shows the venue caption.
class FakeMainScreen : public FakeScreen {
public:
    QLabel* lblRaceBA;
    explicit FakeMainScreen(App& app) : FakeScreen(app, QStringLiteral("Form2"), true)
    {
        setWindowTitle(QStringLiteral("MAIN"));
        lblRaceBA = makeLabel(this, QStringLiteral("lblRaceBA"), QString(), 2000, 120, 2535, 615, colours::yellow,
                              colours::red);
    }
    void setUp() override
    {
        FakeScreen::setUp();
        if (const auto caption = venueCaption(app().state.venueCode))
            lblRaceBA->setText(*caption);
    }
};

inline void registerFakes(App& app)
{
    app.registerScreen(QStringLiteral("Form2"), [](App& a) { return new FakeMainScreen(a); });
    app.registerScreen(QStringLiteral("Form55"), [](App& a) { return new FakeScreen(a, QStringLiteral("Form55")); });
}

// A program on a temporary data root, with the navigation's screens and the stand-ins.
struct NavRun {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};
    NavRun()
    {
        registerNavigationScreens(app);
        // The venue map's missing-card notice belongs to the racer table's screens; it is the real one.
        app.registerScreen(QStringLiteral("Form18"), [](App& a) { return new MissingCardNotice(a); });
        registerFakes(app);
    }
};

// A key pressed where the keyboard focus is, as the user presses it.
inline void pressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key);
}

// The names of the screens that are loaded and shown.
inline QStringList visibleScreens(const App& app, const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names) {
        if (Screen* s = app.screen(name); s && s->isVisible())
            shown << name;
    }
    return shown;
}
