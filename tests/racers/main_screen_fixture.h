#pragma once

// The real main racer screen with its real dialogs and notices, in a data root of its own; the
// screens of the other subsystems that MAIN opens are stood in for by plain screens whose set-up
// the test can watch.

#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "db/record_set.h"
#include "racers/screens/register_racers.h"
#include "support/test_support.h"

#include <QtTest>

#include <functional>

class StandInScreen : public Screen {
public:
    int setUps = 0;
    std::function<void()> onSetUp;
    StandInScreen(App& app, const QString& name) : Screen(app, name) { placeWindow(600, 600, 3000, 2000); }
    void setUp() override
    {
        ++setUps;
        if (onSetUp)
            onSetUp();
    }
};

struct MainScreenRig {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};

    // The venue map, the correction screen, the rate-format screen and the usage text are stood in for.
    MainScreenRig()
    {
        root.installDatabase();
        registerRacerScreens(app);
        registerRacerDialogs(app);
        for (const QString name : {"Form11", "Form8", "Form30", "Form40"})
            app.registerScreen(name, [name](App& a) { return new StandInScreen(a, name); });
    }
    QString db() const { return root.file(QStringLiteral("Ban.mdb")); }
    StandInScreen* standIn(const QString& name) const { return dynamic_cast<StandInScreen*>(app.screen(name)); }

    // Racers 1111, 2222, ... with a name and Gen 6.5; Kin stays NULL.
    bool insert(const QList<int>& numbers) const
    {
        for (int t : numbers) {
            if (!execSql(db(),
                         QStringLiteral("INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (%1, 'n%1', 6.5)").arg(t)))
                return false;
        }
        return true;
    }
    Screen* openMain()
    {
        app.state.venueCode = "01";
        Screen* s = app.open(QStringLiteral("Form2"));
        if (s && !QTest::qWaitForWindowActive(s))
            qWarning("Form2 did not become active");
        return s;
    }
    // The file's rows of the table, "Touban|Kin" in stored order.
    QStringList kin() const { return queryRows(db(), QStringLiteral("SELECT Touban, Kin FROM Sensyu ORDER BY Id")); }
};

inline TextBox* boxOf(Screen* s, const QString& name)
{
    return control<TextBox>(s, name);
}

// Types into a box of MAIN as the user does, with the focus given first.
inline void typeInto(Screen* s, const QString& name, const QString& text)
{
    TextBox* b = boxOf(s, name);
    App::focus(b);
    QTest::keyClicks(b, text);
}
