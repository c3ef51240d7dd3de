/*
 * Starts the program on the desktop platform under the default data root, then runs the event
 * loop.
 */
#include "app/app.h"
#include "app/start_up.h"
#include "common/paths.h"
#include "common/screens/platform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    DesktopPlatform platform;
    App app(Paths::defaultDataRoot(), platform);
    // Exits with 1 when the start-up screen cannot be opened.
    if (!startProgram(application, app))
        return 1;
    return application.exec();
}
