#pragma once

#include "common/failure_reason.h"
#include "common/paths.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The three files a saved race day holds, in the order they are copied.
inline const QStringList kDayFiles{QStringLiteral("Ban.mdb"), QStringLiteral("Ban10.csv"),
                                   QStringLiteral("Nouriyoku.Text")};

// The day folder for a typed day name inside a venue folder, or none when the name cannot name
// a folder there: it holds a path separator (/ or \) or a NUL, or is made only of dots and
// blanks ("." and ".." lead elsewhere; Windows drops trailing dots and blanks, so such a name
// would not name the folder it says). An empty name is the venue folder itself. Control
// characters such as a line break are left to the file system: Linux takes them, Windows
// refuses to make the folder, and the save reports it.
std::optional<QString> dayFolderPath(const QString& venueFolder, const QString& dayName);

struct SaveDayResult {
    bool noVenue = false;       // the venue code names no venue, so there is no venue folder
    bool nameRefused = false;   // the day name cannot name a folder: nothing was made or copied
    bool folderMissing = false; // the day folder could not be made: nothing was copied
    QString dayFolder;
    QStringList failedFiles;                          // files of kDayFiles that were not copied
    QList<FailureReason> failedReasons;               // why, one a failed file
    FailureReason folderReason = FailureReason::None; // why the day folder could not be made
    bool ok() const { return !noVenue && !nameRefused && !folderMissing && failedFiles.isEmpty(); }
};

// Saves a race day: makes the day folder (one level) when it holds no Nouriyoku.Text yet, then
// copies Ban.mdb, Ban10.csv and Nouriyoku.Text from the data root into it, each copy replacing
// a file of that name through a temporary file. Ban.mdb is copied through SQLite's online backup,
// so the copy holds what was committed. A failing copy is skipped and the next one runs; the
// copies that worked stay. A day folder that this save made and that is left empty is removed.
// pause runs before making the folder and before each copy.
SaveDayResult saveDay(const Paths& paths, const QString& venueCode, const QString& dayName,
                      const std::function<void()>& pause = {});
