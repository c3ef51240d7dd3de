#pragma once

#include "common/failure_reason.h"
#include "common/paths.h"

#include <QString>

#include <functional>

enum class RestoreOutcome {
    Restored,
    NotADayFolder, // the folder is missing or lacks Ban.mdb or Nouriyoku.Text: nothing was touched
    SavedNotSound, // the saved Ban.mdb is no sound database or lacks Sensyu: nothing was touched
    CopyFailed,    // a required copy failed: the data root's files are as they were
};

// Brings a saved race day back into the data root: Ban.mdb and Nouriyoku.Text, both or
// neither; then Taijiyuu.Text and Touban.Text when the day folder holds them (a failure there
// is passed over). Ban10.csv is not brought back. The source is a folder path as the user sees
// or types it (native separators allowed); an empty or relative path is no day folder. pause
// runs between the steps.
//
// The saved database is written into the live Ban.mdb through SQLite's online backup, under the
// file's own locks: a program that holds a write lock makes the restore fail after a short wait,
// one that only has the file open sees the restored table, and no journal of the old file can
// meet the new one. Where the data root has no Ban.mdb yet, the checked saved file is put in
// place whole (never over a file that appeared meanwhile). reason tells why a restore failed.
RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause = {},
                          FailureReason* reason = nullptr);
