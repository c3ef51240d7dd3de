#pragma once

#include "common/paths.h"

#include <QString>

#include <functional>

enum class RestoreOutcome {
    Restored,
    NotADayFolder, // the folder is missing or lacks Ban.mdb or Nouriyoku.Text: nothing was touched
    CopyFailed,    // a required copy failed: the data root's files are as they were
};

// Brings a saved race day back into the data root: Ban.mdb and Nouriyoku.Text, both or
// neither; then Taijiyuu.Text and Touban.Text when the day folder holds them (a failure there
// is passed over). Ban10.csv is not brought back. The source is a folder path as the user sees
// or types it (native separators allowed); an empty or relative path is no day folder. pause
// runs between the steps.
RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause = {});
