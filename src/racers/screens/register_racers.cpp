#include "common/screens/app.h"
#include "common/screens/notice.h"
#include "common/screens/registry.h"
#include "racers/screens/import_windows.h"
#include "racers/screens/main_racer_screen.h"

void registerRacerScreens(App& app)
{
    app.registerScreen(QStringLiteral("Form2"), [](App& a) { return new MainRacerScreen(a); });
    app.registerScreen(QStringLiteral("Form3"), [](App& a) { return makeImportProgressWindow(a); });
    app.registerScreen(QStringLiteral("Form9"), [](App& a) { return makeSortProgressWindow(a); });
    app.registerScreen(QStringLiteral("Form19"), [](App& a) { return new NotHeldNotice(a); });
    app.registerScreen(QString::fromLatin1(kTableUnchangedNotice),
                       [](App& a) { return new Notice(a, QString::fromLatin1(kTableUnchangedNotice), QString()); });
}
