#pragma once

#include "common/paths.h"

// What the start-up did to the data root; every failure is passed over, so this is only for
// the curious (the tests).
struct FirstRunOutcome {
    bool dataFolderReady = false; // the data folder exists after the step
    bool databaseMoved = false;   // a waiting database was copied into place
    bool waitingRemoved = false;  // and then deleted from its folder
};

// Makes the data folder when it is missing. False when it is still missing.
bool makeDataFolder(const Paths& paths);

// Moves a database file waiting in Corvaline/ over the current Ban.mdb: the copy goes through a
// temporary file beside Ban.mdb, so a failed copy leaves Ban.mdb whole, and the waiting file is
// deleted only once its copy is in place. Nothing waits: nothing happens.
void moveWaitingDatabase(const Paths& paths, FirstRunOutcome& outcome);

// The file steps of the start-up, in order; each runs whatever the one before did.
FirstRunOutcome prepareDataRoot(const Paths& paths);
