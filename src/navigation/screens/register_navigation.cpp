/*
 * Binds five navigation form names to factories that build their screens for the App they are
 * given. No screen is built here; each is made only when its factory is called.
 */
#include "navigation/screens/register_navigation.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "navigation/screens/start_screens.h"
#include "navigation/screens/usage_text_screen.h"
#include "navigation/screens/venue_map.h"

void registerNavigationScreens(App& app)
{
    app.registerScreen(forms::kStartUp, [](App& a) { return new StartUpScreen(a); });
    app.registerScreen(forms::kTerms, [](App& a) { return new TermsScreen(a); });
    app.registerScreen(forms::kDirectionMenu, [](App& a) { return new DirectionMenu(a); });
    app.registerScreen(forms::kVenueMap, [](App& a) { return new VenueMap(a); });
    app.registerScreen(forms::kUsageText, [](App& a) { return new UsageTextScreen(a); });
}
