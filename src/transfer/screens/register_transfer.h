#pragma once

class App;

// Registers the rate-format screen, the transfer preview screen and the transfer's notices.
void registerTransferScreens(App& app);
