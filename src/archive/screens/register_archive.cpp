/*
 * Registers a constructor for each of the three archive screens with the app under its form name,
 * so each one is built from the App only when asked for.
 */
#include "archive/screens/register_archive.h"

#include "app/app.h"
#include "archive/screens/restore_notice.h"
#include "archive/screens/restore_screen.h"
#include "archive/screens/save_screen.h"
#include "common/screens/form_names.h"

void registerArchiveScreens(App& app)
{
    app.registerScreen(forms::kSave, [](App& a) { return new SaveScreen(a); });
    app.registerScreen(forms::kRestore, [](App& a) { return new RestoreScreen(a); });
    app.registerScreen(forms::kRestoreNotice, [](App& a) { return new RestoreNotice(a); });
}
