#include "archive/save_day.h"

#include "common/file_ops.h"
#include "common/venue_table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    if (!QFileInfo::exists(dayDir.filePath(QStringLiteral("Nouriyoku.Text")))) {
        run();
        QDir().mkdir(*folder); // one level: a missing venue folder is not made here
    }
    if (!QFileInfo(*folder).isDir()) {
        result.folderMissing = true;
        return result;
    }
    for (const QString& name : kDayFiles) {
        run();
        if (!copyFileReplacing(paths.inRoot(name), dayDir.filePath(name)))
            result.failedFiles << name;
    }
    return result;
}
