#include "app/all_screens.h"
#include "app/app.h"
#include "app/qt_translations.h"
#include "common/paths.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Lunoreth"));
    application.setQuitOnLastWindowClosed(false);
    // Without the translations Qt's own texts stay English; the program runs all the same.
    installQtTranslations(application);
    DesktopPlatform platform;
    App app(Paths::defaultDataRoot(), platform);
    registerAllScreens(app);
    if (!app.open(forms::kStartUp))
        return 1;
    return application.exec();
}
