/*
 * Binds each of six form names (the search dialog, both deletion dialogs, the touban-taken notice,
 * the correction screen and the racer list) to a factory that builds that screen for the App
 * passed in.
 */
#include "racers/screens/register_racers.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/notice.h"
#include "racers/screens/correction_screen.h"
#include "racers/screens/racer_list_screen.h"
#include "racers/screens/search_deletion_dialogs.h"

void registerRacerDialogs(App& app)
{
    app.registerScreen(forms::kSearch, [](App& a) { return new SearchDialog(a); });
    // One class serves both deletion forms; the Kind decides the form name, window flags and
    // labels.
    app.registerScreen(forms::kDeleteOne, [](App& a) { return new DeletionDialog(a, DeletionDialog::Kind::One); });
    app.registerScreen(forms::kDeleteAll, [](App& a) { return new DeletionDialog(a, DeletionDialog::Kind::All); });
    app.registerScreen(forms::kToubanTakenNotice,
                       [](App& a) { return new Notice(a, forms::kToubanTakenNotice, QString()); });
    app.registerScreen(forms::kCorrection, [](App& a) { return new CorrectionScreen(a); });
    app.registerScreen(forms::kRacerList, [](App& a) { return new RacerListScreen(a); });
}
