#pragma once

class App;

// Registers the main racer screen, the import's progress windows and its notices.
void registerRacerScreens(App& app);
// Registers the search and deletion dialogs, the correction screen and the racer list.
void registerRacerDialogs(App& app);
