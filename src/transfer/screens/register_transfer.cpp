/*
 * Registers a factory for each transfer screen with the app, keyed by form name. The app then
 * builds that screen when its form is opened.
 */
#include "transfer/screens/register_transfer.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "transfer/screens/rate_format_screen.h"
#include "transfer/screens/transfer_notice.h"
#include "transfer/screens/transfer_preview_screen.h"

void registerTransferScreens(App& app)
{
    app.registerScreen(forms::kRateFormat, [](App& a) { return new RateFormatScreen(a); });
    app.registerScreen(forms::kTransferPreview, [](App& a) { return new TransferPreviewScreen(a); });
    // Both notices are the same Notice type under different form names. The ability-file notice
    // starts with no text; the preview screen's tellFileProblem sets it after opening the notice.
    app.registerScreen(forms::kRefusalNotice,
                       [](App& a) { return new Notice(a, forms::kRefusalNotice, refusalMessage()); });
    app.registerScreen(forms::kAbilityFileNotice,
                       [](App& a) { return new Notice(a, forms::kAbilityFileNotice, QString()); });
}
