#include "app/start_up.h"

#include "app/all_screens.h"
#include "app/app.h"
#include "app/qt_translations.h"
#include "common/screens/form_names.h"

#include <QApplication>
#include <QTimer>

bool startProgram(QApplication& application, App& app)
{
    application.setApplicationName(QStringLiteral("Lunoreth"));
    application.setQuitOnLastWindowClosed(false);
    registerAllScreens(app);
    if (!app.open(forms::kStartUp))
        return false;
    // Without the translations Qt's own texts stay English; the program runs all the same.
    QTimer::singleShot(0, &application, [&application] { installQtTranslations(application); });
    return true;
}
