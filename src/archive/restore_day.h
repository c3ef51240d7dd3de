#pragma once

#include "archive/work_record.h"
#include "common/failure_reason.h"
#include "common/paths.h"

#include <QString>

#include <functional>
#include <optional>

enum class RestoreOutcome {
    Restored,
    NotADayFolder,  // the folder is missing or lacks Ban.mdb or Nouriyoku.Text: nothing was touched
    TheDataItself,  // the folder is the data root itself: nothing was touched
    SavedNotSound,  // the saved Ban.mdb is no sound database or its Sensyu has another shape: nothing was touched
    NotOneDay,      // the day's files do not match the mark of the save that wrote them: nothing was touched
    CopyFailed,     // a required copy failed: the data root's files are as they were
    UndoFailed,     // Nouriyoku.Text failed and Ban.mdb could not be put back: Ban.mdb holds the saved
                    // day, Nouriyoku.Text the current one; the record stays for the next start
    LiveNotAFile,   // the live Ban.mdb is no plain file (a pipe, a folder, a link to one, a loop of
                    // links): nothing was touched
    RecordInTheWay, // Modosu.rec holds something other than a record of this program's that checks
                    // (a link, a pipe, a folder, a file of another form or whose proofs fail):
                    // nothing was touched
    HeldAside,      // a set-aside record still names the restore's work files (its undo copies):
                    // nothing was touched
};

// Brings a saved race day back into the data root: Ban.mdb and Nouriyoku.Text, both or
// neither; then Taijiyuu.Text and Touban.Text when the day folder holds them (a failure there
// is passed over). Ban10.csv is not brought back. The source is a folder path as the user sees
// or types it (native separators allowed); an empty or relative path is no day folder. pause
// runs between the steps, also between the copy into Ban.mdb and the replacement of
// Nouriyoku.Text.
//
// The saved database is first copied into the data root and checked there (a journal left beside
// it rolled back, a WAL file turned back, the shape of Sensyu checked), so nothing is written into
// the day folder. It is written into the live Ban.mdb through SQLite's online backup, under the
// file's own locks: a program that holds a write lock makes the restore fail after a short wait,
// one that only has the file open sees the restored table. Where the data root has no Ban.mdb
// yet, the checked copy is put in place whole (never over a file that appeared meanwhile), and
// stale side files of a missing database go first. Before the first change, copies of the current
// files (Taijiyuu.Text and Touban.Text too, where the day holds them: one that cannot be copied
// is passed over and left as it is) and then a record (work_record.h) that proves them and what is
// brought in are left in the data root, so that a crash in the middle is finished or undone at
// the next start. The work files (the copy, the undo copies, the record) are the program's own,
// never written or read through a link. A link at a live file is followed, also where what it
// names does not exist yet (it is made). reason tells why a restore failed; concerned names the
// file in the data root that a refusal (LiveNotAFile, RecordInTheWay, HeldAside) is about.
RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause = {},
                          FailureReason* reason = nullptr, QString* concerned = nullptr);

enum class RestoreRecovery {
    Nothing,   // no restore was left unfinished
    Finished,  // the saved day was brought back whole after all
    Undone,    // the saved day could not be; every file it changed is as it was before that restore
    Failed,    // neither worked; the record stays for the next start
    Unchecked, // the record is not of this program's form or its proofs do not hold: it was set
               // aside and nothing was changed
};

// Finishes or undoes a restore that a crash stopped between its first change and its end (finished
// means all four files, Taijiyuu.Text and Touban.Text included where the day holds them). The
// record is checked whole first: the undo copies must match the proofs it holds, and a live file
// that was absent before the restore is removed only when it holds what the restore brought in.
// The restore is finished only from a day whose files are still the ones the record proves; an
// undo puts all four files back, Taijiyuu.Text and Touban.Text from the undo copies the record
// proves of them. The work files that a set-aside record names (see RestoreOutcome::HeldAside) are
// never removed.
RestoreRecovery recoverInterruptedRestore(const Paths& paths, FailureReason* reason = nullptr,
                                          std::optional<UncheckedRecord>* unchecked = nullptr);
