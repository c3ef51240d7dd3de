#include "archive/screens/restore_notice.h"
#include "archive/screens/restore_screen.h"
#include "archive/screens/save_screen.h"
#include "common/screens/app.h"
#include "common/screens/registry.h"

void registerArchiveScreens(App& app)
{
    app.registerScreen(QStringLiteral("Form12"), [](App& a) { return new SaveScreen(a); });
    app.registerScreen(QStringLiteral("Form55"), [](App& a) { return new RestoreScreen(a); });
    app.registerScreen(QStringLiteral("Form17"), [](App& a) { return new RestoreNotice(a); });
}
