#pragma once

class App;

// Registers the screens of every subsystem with the application object.
void registerAllScreens(App& app);
