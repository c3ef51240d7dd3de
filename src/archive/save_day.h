#pragma once

#include "archive/work_record.h"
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
    QStringList failedFiles;                          // the files that stopped the save (the day folder is as it was)
    QList<FailureReason> failedReasons;               // why, one a failed file
    FailureReason folderReason = FailureReason::None; // why the day folder could not be made
    // The day folder or its venue folder, links resolved, lies outside the data folder's tree (or
    // is the data root or a parent of it): nothing was written. The folder as the save names it.
    QString refusedFolder;
    // What stood under a name the save works with (a staged or moved-aside copy, a temporary, the
    // record) and stopped it before it changed the day.
    enum class Blocker {
        None,
        Foreign,  // a folder, a pipe, or a moved-aside file of no record: not the save's to remove
        SetAside, // a file that a set-aside record names (blockingRecord): kept for the user
        Stuck,    // an own leftover (a link, a stale staged file) that could not be removed
        Pending,  // the record of an earlier save that is not yet taken back
    };
    Blocker blocker = Blocker::None;
    QString blockingEntry;                              // its path
    QString blockingRecord;                             // for SetAside: the name of the record that names it
    FailureReason blockingReason = FailureReason::None; // for Stuck: why it could not be removed
    // A save that stopped and whose undo could not put every file back: the record stays, and the
    // next start tries again.
    bool notTakenBack = false;
    FailureReason undoReason = FailureReason::None;
    bool ok() const
    {
        return !noVenue && !nameRefused && !folderMissing && failedFiles.isEmpty() && refusedFolder.isEmpty() &&
               blocker == Blocker::None && !notTakenBack;
    }
};

// Saves a race day: makes the day folder (one level) when it holds no Nouriyoku.Text yet, then
// copies Ban.mdb, Ban10.csv and Nouriyoku.Text from the data root into it. Ban.mdb is copied
// through SQLite's online backup, so the copy holds what was committed, and as a file of its own
// journal mode (never WAL). The three files are read first: one that cannot be read stops the
// save before anything is written. The day folder holds the old day or the new one, never a mix:
// the new files and the day's mark (day_mark.h) are first written beside the old ones, then
// swapped in under a record in the data root (work_record.h), written before the folder is made;
// a failing step puts the old files back, and where that cannot be finished the record stays for
// the next start. Any other file in the folder stays; a link, folder or pipe under a day file's
// name stops the save untouched. Before anything is written the save checks what its recovery
// checks: the day folder and its venue folder lie inside the data folder's tree once links are
// resolved, and the names it works with are free (own leftovers are removed; anything else, or a
// file a set-aside record names, stops the save untouched). A day folder that this save made and
// that is left empty is removed. pause runs before each copy and before making the folder;
// reached, after each step that a crash could stop the save after, with the step's name
// ("record", "folder", "staged", "swapped <file>", "done"), so that tests can stop it there.
SaveDayResult saveDay(const Paths& paths, const QString& venueCode, const QString& dayName,
                      const std::function<void()>& pause = {},
                      const std::function<void(const QString& step)>& reached = {});

// A save left by a crash whose day folder could not yet be put back (or, after a whole swap, whose
// old files could not yet be removed): its record stays for the next start.
struct SaveNotTakenBack {
    QString folder;
    bool swapWasWhole = false; // the new day stands; only the old files are left to remove
    FailureReason reason = FailureReason::None;
};

// Puts back the day folder of a save that a crash stopped in the middle of its swap, as the
// record in the data root tells; the record goes. The day folder's path, or none when no save
// was left unfinished or nothing needed putting back. A record that is not of this program's form
// (checked whole: every key known, each of its form, none missing), names a folder outside the
// data folder's tree, or whose proofs do not match the files is set aside with nothing changed,
// and unchecked tells so. Every step of the undo is tried; where one fails the record stays and
// notTakenBack tells why.
std::optional<QString> undoInterruptedSave(const Paths& paths, std::optional<UncheckedRecord>* unchecked = nullptr,
                                           std::optional<SaveNotTakenBack>* notTakenBack = nullptr);
