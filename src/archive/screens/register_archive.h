#pragma once

class App;

// Registers the save screen, the restore screen and the restore's notice.
void registerArchiveScreens(App& app);
