#include "common/screens/app.h"
#include "common/screens/registry.h"

void registerRacerScreens(App& app)
{
    (void)app;
}
