#pragma once

#include "archive/restore_day.h"
#include "common/paths.h"

#include <QString>

#include <optional>

// What the start-up did to the data root; every failure is passed over, so this is only for
// the curious (the tests).
struct FirstRunOutcome {
    bool dataFolderReady = false; // the data folder exists after the step
    bool databaseMoved = false;   // a waiting database was copied into place
    bool waitingRemoved = false;  // and then deleted from its folder
    // A save or a restore that a crash stopped in the middle, and what the start-up did about it.
    std::optional<QString> saveUndone; // the day folder put back as it was before that save
    RestoreRecovery restore = RestoreRecovery::Nothing;
    FailureReason restoreReason = FailureReason::None; // why neither finishing nor undoing worked
};

// Finishes or undoes the work that a crash left half done: a save's swap in a day folder is
// undone, a restore is finished when its saved day is still sound and undone otherwise.
void recoverInterruptedWork(const Paths& paths, FirstRunOutcome& outcome);

// What the screen that opens after the start-up tells about that; empty when nothing was left.
QString recoveryNotice(const FirstRunOutcome& outcome);

// Makes the data folder when it is missing. False when it is still missing.
bool makeDataFolder(const Paths& paths);

// Moves a database file waiting in Corvaline/ over the current Ban.mdb: the copy goes through a
// temporary file beside Ban.mdb, so a failed copy leaves Ban.mdb whole, and the waiting file is
// deleted only once its copy is in place. Nothing waits: nothing happens.
void moveWaitingDatabase(const Paths& paths, FirstRunOutcome& outcome);

// The file steps of the start-up, in order (the data folder, the interrupted work, the waiting
// database); each runs whatever the one before did.
FirstRunOutcome prepareDataRoot(const Paths& paths);
