#pragma once

#include <QString>

// The program's fixed files, all below one data root: "C:\Program Files" on Windows,
// the folder "Lunoreth" in the user's data location elsewhere.
class Paths {
public:
    explicit Paths(QString dataRoot);

    static QString defaultDataRoot();

    QString root() const { return m_root; }
    QString dataFolder() const;        // ZiZeziZedo
    QString raceCard() const;          // ZiZeziZedo/Ban.txt
    QString database() const;          // Ban.mdb
    QString waitingDatabase() const;   // Corvaline/Ban.mdb
    QString abilityFile() const;       // Nouriyoku.Text
    QString csvFile() const;           // Ban10.csv
    QString inRoot(const QString& name) const;
    QString venueFolder(const QString& folderName) const; // ZiZeziZedo/<folder>

    // A path as the platform writes it, for showing to the user.
    static QString shown(const QString& path);

private:
    QString m_root;
};
