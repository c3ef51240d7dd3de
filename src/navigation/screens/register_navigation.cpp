#include "common/screens/app.h"
#include "common/screens/registry.h"

void registerNavigationScreens(App& app)
{
    (void)app;
}
