#include "common/screens/app.h"
#include "common/screens/registry.h"
#include "navigation/screens/start_screens.h"
#include "navigation/screens/usage_text_screen.h"
#include "navigation/screens/venue_map.h"
#include "racers/screens/missing_card_notice.h"

void registerNavigationScreens(App& app)
{
    app.registerScreen(QStringLiteral("Form1"), [](App& a) { return new StartUpScreen(a); });
    app.registerScreen(QStringLiteral("Kyodaku"), [](App& a) { return new TermsScreen(a); });
    app.registerScreen(QStringLiteral("Form5"), [](App& a) { return new DirectionMenu(a); });
    app.registerScreen(QStringLiteral("Form11"), [](App& a) { return new VenueMap(a); });
    app.registerScreen(QStringLiteral("Form40"), [](App& a) { return new UsageTextScreen(a); });
    app.registerScreen(QStringLiteral("Form18"), [](App& a) { return new MissingCardNotice(a); });
}
