/*
 * Registers every subsystem's screens with the application object, in a fixed order: navigation,
 * racer screens, racer dialogs, transfer and archive.
 */
#include "app/all_screens.h"

#include "archive/screens/register_archive.h"
#include "navigation/screens/register_navigation.h"
#include "racers/screens/register_racers.h"
#include "transfer/screens/register_transfer.h"

void registerAllScreens(App& app)
{
    registerNavigationScreens(app);
    registerRacerScreens(app);
    registerRacerDialogs(app);
    registerTransferScreens(app);
    registerArchiveScreens(app);
}
