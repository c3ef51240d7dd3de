/*
 * Binds the main racer screen, the import and sort progress windows and three notices to factories
 * that build each one for the App passed in.
 */
#include "racers/screens/register_racers.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/notice.h"
#include "racers/screens/import_windows.h"
#include "racers/screens/main_racer_screen.h"
#include "racers/screens/missing_card_notice.h"

void registerRacerScreens(App& app)
{
    app.registerScreen(forms::kMainRacer, [](App& a) { return new MainRacerScreen(a); });
    app.registerScreen(forms::kImportProgress, [](App& a) { return makeImportProgressWindow(a); });
    app.registerScreen(forms::kSortProgress, [](App& a) { return makeSortProgressWindow(a); });
    app.registerScreen(forms::kMissingCard, [](App& a) { return new MissingCardNotice(a); });
    app.registerScreen(forms::kNotHeld, [](App& a) { return new NotHeldNotice(a); });
    // Built with an empty text: DeletionDialog::tellNotDeleted sets the message after it opens
    // this notice.
    app.registerScreen(forms::kTableUnchangedNotice,
                       [](App& a) { return new Notice(a, forms::kTableUnchangedNotice, QString()); });
}
