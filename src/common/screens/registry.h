#pragma once

class App;

// Each subsystem registers its screens with the application object by form name.
void registerNavigationScreens(App& app);   // Form1, Kyodaku, Form5, Form11, Form40, Form18
void registerRacerScreens(App& app);        // Form2, Form3, Form9, Form19
void registerRacerDialogs(App& app);        // Form4, Form20, Form21, Form33, Form8, DispList
void registerTransferScreens(App& app);     // Form30, DispList11, Form16
void registerArchiveScreens(App& app);      // Form12, Form55, Form17

inline void registerAllScreens(App& app)
{
    registerNavigationScreens(app);
    registerRacerScreens(app);
    registerRacerDialogs(app);
    registerTransferScreens(app);
    registerArchiveScreens(app);
}
