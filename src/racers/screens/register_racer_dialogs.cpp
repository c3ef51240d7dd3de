#include "common/screens/app.h"
#include "common/screens/notice.h"
#include "common/screens/registry.h"
#include "racers/screens/correction_screen.h"
#include "racers/screens/main_racer_screen.h"
#include "racers/screens/racer_list_screen.h"
#include "racers/screens/search_deletion_dialogs.h"

void registerRacerDialogs(App& app)
{
    app.registerScreen(QStringLiteral("Form4"), [](App& a) { return new SearchDialog(a); });
    app.registerScreen(QStringLiteral("Form20"), [](App& a) { return new DeletionDialog(a, DeletionDialog::Kind::One); });
    app.registerScreen(QStringLiteral("Form21"), [](App& a) { return new DeletionDialog(a, DeletionDialog::Kind::All); });
    app.registerScreen(QString::fromLatin1(kRepeatedNumberNotice),
                       [](App& a) { return new Notice(a, QString::fromLatin1(kRepeatedNumberNotice), QString()); });
    app.registerScreen(QStringLiteral("Form8"), [](App& a) { return new CorrectionScreen(a); });
    app.registerScreen(QStringLiteral("DispList"), [](App& a) { return new RacerListScreen(a); });
}
