#include "common/screens/app.h"
#include "common/screens/registry.h"

void registerTransferScreens(App& app)
{
    (void)app;
}
