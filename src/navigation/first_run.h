#pragma once

#include "archive/restore_day.h"
#include "archive/save_day.h"
#include "common/paths.h"

#include <QList>
#include <QString>

#include <optional>

// What the start-up did to the data root; every failure is passed over, so this is only for
// the curious (the tests).
struct FirstRunOutcome {
    bool dataFolderReady = false; // the data folder exists after the step
    bool databaseMoved = false;   // a waiting database was copied into place
    bool waitingRemoved = false;  // and then deleted from its folder
    // A save or a restore that a crash stopped in the middle, and what the start-up did about it.
    std::optional<QString> saveUndone;                // the day folder put back as it was before that save
    std::optional<SaveNotTakenBack> saveNotTakenBack; // or the save that could not be taken back yet
    RestoreRecovery restore = RestoreRecovery::Nothing;
    FailureReason restoreReason = FailureReason::None; // why neither finishing nor undoing worked
    // The records that could not be checked and were set aside, nothing done by them.
    QList<UncheckedRecord> uncheckedRecords;
};

// Finishes or undoes the work that a crash left half done: a save's swap in a day folder is
// undone, a restore is finished when its saved day is still sound and undone otherwise. A record
// that cannot be checked is set aside. The temporary files of a replacement that a crash stopped
// ("<name>.~<hex>") are removed from the data root, only under the names of the program's own files.
void recoverInterruptedWork(const Paths& paths, FirstRunOutcome& outcome);

// What the screen that opens after the start-up tells about that; empty when nothing was left.
QString recoveryNotice(const FirstRunOutcome& outcome);

// Makes the data folder when it is missing. False when it is still missing.
bool makeDataFolder(const Paths& paths);

// Moves a database file waiting in Corvaline/ over the current Ban.mdb: the copy goes through a
// temporary file beside Ban.mdb, so a failed copy leaves Ban.mdb whole, and the waiting file is
// deleted only once its copy is in place. With no Ban.mdb there, the side files left beside where
// it goes (-journal, -wal, -shm) are stale and go first; beside a live Ban.mdb, its -journal goes
// once the file is replaced. Nothing waits: nothing happens.
void moveWaitingDatabase(const Paths& paths, FirstRunOutcome& outcome);

// The file steps of the start-up, in order (the data folder, the interrupted work, the waiting
// database); each runs whatever the one before did.
FirstRunOutcome prepareDataRoot(const Paths& paths);
