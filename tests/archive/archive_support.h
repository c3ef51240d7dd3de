#pragma once

// Shared by the archive's tests: the folders of a saved day, and a stand-in for the screens of
// other subsystems.

#include "common/screens/screen.h"
#include "support/test_support.h"

#include <QHash>

inline const QString kVenue = QStringLiteral("ZiZeziZedo/Kiryu(01)");
inline const QString kDay = QStringLiteral("ZiZeziZedo/Kiryu(01)/レース00.01.11");

// The names in a folder, hidden ones included, in order.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Every file directly in the data root with its bytes.
inline QHash<QString, QByteArray> rootFiles(const TempRoot& root)
{
    QHash<QString, QByteArray> files;
    for (const QString& name : QDir(root.path()).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, fileContent(root.file(name)));
    return files;
}

// Stands in for another subsystem's screen; counts its set-ups.
class StandInScreen : public Screen {
public:
    int setUps = 0;
    StandInScreen(App& app, const QString& name) : Screen(app, name) { placeWindow(0, 0, 3000, 2000); }
    void setUp() override { ++setUps; }
};

inline void registerStandIns(App& app, const QStringList& formNames)
{
    for (const QString& name : formNames)
        app.registerScreen(name, [name](App& a) { return new StandInScreen(a, name); });
}

inline StandInScreen* standIn(const App& app, const QString& formName)
{
    return static_cast<StandInScreen*>(app.screen(formName));
}
