#include "common/screens/app.h"
#include "common/screens/registry.h"
#include "transfer/screens/rate_format_screen.h"
#include "transfer/screens/transfer_notice.h"
#include "transfer/screens/transfer_preview_screen.h"

void registerTransferScreens(App& app)
{
    app.registerScreen(QStringLiteral("Form30"), [](App& a) { return new RateFormatScreen(a); });
    app.registerScreen(QStringLiteral("DispList11"), [](App& a) { return new TransferPreviewScreen(a); });
    app.registerScreen(QString::fromLatin1(kRefusalNotice), [](App& a) {
        return new Notice(a, QString::fromLatin1(kRefusalNotice), refusalMessage());
    });
    app.registerScreen(QString::fromLatin1(kAbilityFileNotice), [](App& a) {
        return new Notice(a, QString::fromLatin1(kAbilityFileNotice), QString());
    });
}
