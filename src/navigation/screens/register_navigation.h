#pragma once

class App;

// Registers the start-up screen, the terms screen, the direction menu, the venue map and the
// usage text screen.
void registerNavigationScreens(App& app);
