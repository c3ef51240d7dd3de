#include "common/screens/app.h"
#include "common/screens/registry.h"

void registerArchiveScreens(App& app)
{
    (void)app;
}
