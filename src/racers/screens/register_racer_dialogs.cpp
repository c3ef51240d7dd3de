#include "common/screens/app.h"
#include "common/screens/registry.h"

void registerRacerDialogs(App& app)
{
    (void)app;
}
