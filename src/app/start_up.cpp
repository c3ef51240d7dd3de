#include "app/start_up.h"

#include "app/all_screens.h"
#include "app/app.h"
#include "app/qt_translations.h"
#include "common/screens/form_names.h"

#include <QApplication>

bool startProgram(QApplication& application, App& app)
{
    application.setApplicationName(QStringLiteral("Lunoreth"));
    application.setQuitOnLastWindowClosed(false);
    // Before any window: a translation installed later tells every window shown of the change,
    // and each is painted again whole. Without the translations Qt's own texts stay English; the
    // program runs all the same.
    installQtTranslations(application);
    registerAllScreens(app);
    return app.open(forms::kStartUp) != nullptr;
}
