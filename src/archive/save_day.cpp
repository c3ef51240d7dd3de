#include "archive/save_day.h"

#include "archive/sqlite_backup.h"
#include "common/file_ops.h"
#include "common/venue_table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

std::optional<QString> dayFolderPath(const QString& venueFolder, const QString& dayName)
{
    if (dayName.isEmpty())
        return venueFolder;
    if (dayName.contains(u'/') || dayName.contains(u'\\') || dayName.contains(QChar(0)))
        return std::nullopt;
    const bool onlyDotsAndBlanks =
        std::all_of(dayName.cbegin(), dayName.cend(), [](QChar c) { return c == u'.' || c == u' '; });
    if (onlyDotsAndBlanks)
        return std::nullopt;
    const QString folder = venueFolder + u'/' + dayName;
    // Whatever the rules above miss, the folder must lie directly inside the venue folder.
    if (QDir::cleanPath(folder) != QDir::cleanPath(venueFolder) + u'/' + dayName)
        return std::nullopt;
    return folder;
}

SaveDayResult saveDay(const Paths& paths, const QString& venueCode, const QString& dayName,
                      const std::function<void()>& pause)
{
    const auto run = [&pause] {
        if (pause)
            pause();
    };
    SaveDayResult result;
    const std::optional<QString> venue = venueFolderName(venueCode);
    if (!venue) {
        result.noVenue = true;
        return result;
    }
    const std::optional<QString> folder = dayFolderPath(paths.venueFolder(*venue), dayName);
    if (!folder) {
        result.nameRefused = true;
        return result;
    }
    result.dayFolder = *folder;
    const QDir dayDir(*folder);
    bool made = false;
    if (!QFileInfo::exists(dayDir.filePath(QStringLiteral("Nouriyoku.Text")))) {
        run();
        // One level: a missing venue folder is not made here.
        made = !QFileInfo::exists(*folder) && QDir().mkdir(*folder);
        if (!made && !QFileInfo(*folder).isDir())
            result.folderReason =
                QFileInfo(paths.venueFolder(*venue)).isDir() ? reasonFromErrno(errno) : FailureReason::Missing;
    }
    if (!QFileInfo(*folder).isDir()) {
        result.folderMissing = true;
        return result;
    }
    for (const QString& name : kDayFiles) {
        run();
        FailureReason reason = FailureReason::Other;
        const QString target = dayDir.filePath(name);
        const bool copied = name == QStringLiteral("Ban.mdb") ? snapshotDatabase(paths.inRoot(name), target, &reason)
                                                              : copyFileReplacing(paths.inRoot(name), target, &reason);
        if (!copied) {
            result.failedFiles << name;
            result.failedReasons << reason;
        }
    }
    // A folder this save made and could put nothing into would be offered by the restore as a day.
    if (made && dayDir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(*folder);
    return result;
}
