/*
 * Builds every fixed path of the program from one data root, joined with "/" and shown to the user
 * with the platform's separators.
 */
#include "common/paths.h"

#include <QDir>
#include <QStandardPaths>

// cleanPath drops a trailing slash, so that inRoot never writes "//". A root of "C:/Program
// Files/" gives "C:/Program Files/Ban.mdb" for the database.
Paths::Paths(QString dataRoot) : m_root(QDir::cleanPath(dataRoot)) {}

QString Paths::defaultDataRoot()
{
#ifdef Q_OS_WIN
    // On Windows the root is this fixed folder, whoever runs the program.
    return QStringLiteral("C:/Program Files");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Lunoreth");
#endif
}

QString Paths::inRoot(const QString& name) const
{
    return m_root + QLatin1Char('/') + name;
}
QString Paths::dataFolder() const
{
    return inRoot(QStringLiteral("ZiZeziZedo"));
}
QString Paths::raceCard() const
{
    return dataFolder() + QStringLiteral("/Ban.txt");
}
QString Paths::database() const
{
    return inRoot(QStringLiteral("Ban.mdb"));
}
QString Paths::waitingDatabase() const
{
    return inRoot(QStringLiteral("Corvaline/Ban.mdb"));
}
QString Paths::abilityFile() const
{
    return inRoot(QStringLiteral("Nouriyoku.Text"));
}
QString Paths::csvFile() const
{
    return inRoot(QStringLiteral("Ban10.csv"));
}
QString Paths::venueFolder(const QString& folderName) const
{
    return dataFolder() + QLatin1Char('/') + folderName;
}
QString Paths::shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
