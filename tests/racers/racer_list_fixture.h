#pragma once

// Shared by the tests of the search and deletion dialogs, the correction screen and the racer
// list: a stand-in for the main racer screen, racer rows put straight into Ban.mdb, and the
// rows of a real race card.

#include "app/app.h"
#include "common/cp932.h"
#include "common/leading_number.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "db/record_set.h"
#include "racers/screens/racer_list_host.h"
#include "racers/screens/register_racers.h"
#include "support/test_support.h"

#include <QMap>

// Form2 as the dialogs need it: its own record set on Ban.mdb registered with the application,
// the focus frame Label3 and the button Command5.
class FakeMainScreen : public Screen, public RacerListHost {
public:
    explicit FakeMainScreen(App& app) : Screen(app, QStringLiteral("Form2"))
    {
        placeWindow(0, 0, 12000, 9000);
        recordSet.open(app.paths.database());
        app.setMainRecordSet(&recordSet);
        label3 = makeRectangle(this, QStringLiteral("Label3"), 9600, 4080, 2055, 975, colours::red);
        command1 =
            makeButton(this, QStringLiteral("Command1"), QStringLiteral("番組表から全部追加"), 9720, 4200, 1815, 735);
        command5 = makeButton(this, QStringLiteral("Command5"), QStringLiteral("データをプログラムに送る(&S)"), 6240,
                              7200, 2175, 735);
    }
    ~FakeMainScreen() override { releaseControls(); }
    void setUp() override { App::focus(command1); }
    void racerListClosed() override
    {
        label3->hide();
        App::focus(command5);
    }
    QString shownTouban() const { return recordSet.displayText(u"Touban"); }

    RecordSet recordSet;
    QLabel* label3;
    QPushButton* command1;
    QPushButton* command5;
};

inline QString sqlText(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// One racer row: the number, the name, then the nine number fields as SQL values ("NULL" for
// none); missing ones are NULL.
inline bool insertRacer(const QString& db, int touban, const QString& name, const QStringList& numbers = {})
{
    QStringList values{QString::number(touban), sqlText(name)};
    for (int i = 0; i < 9; ++i)
        values << numbers.value(i, QStringLiteral("NULL"));
    return execSql(db,
                   QStringLiteral("INSERT INTO Sensyu (Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, "
                                  "Boat) VALUES (%1)")
                       .arg(values.join(u',')));
}

// The racers of a venue's block of a race card as the import leaves them: the first 72 racer
// lines, the first entry of each registration number, in ascending number, the card's columns
// read as numbers and Kin and KinP 0.
inline QList<QStringList> cardRacers(const QString& cardPath, const QString& venue)
{
    const QStringList lines = Cp932::decode(readFileBytes(cardPath)).split(QStringLiteral("\r\n"));
    QStringList entries;
    bool inBlock = false;
    for (QString line : lines) {
        while (line.startsWith(u' '))
            line.remove(0, 1);
        if (line.startsWith(venue + QStringLiteral("BBGN")))
            inBlock = true;
        else if (inBlock && line.startsWith(venue + QStringLiteral("BEND")))
            break;
        else if (inBlock && line.size() > 1 && line[0] >= u'1' && line[0] <= u'6' && line[1] == u' ')
            entries << line;
    }
    entries = entries.mid(0, 72);
    QMap<int, QStringList> racers;
    auto number = [](const QString& line, int start, int length) {
        return QString::number(leadingNumber(line.mid(start - 1, length)), 'g', 17);
    };
    for (const QString& e : entries) {
        const int touban = int(leadingNumber(e.mid(2, 4)));
        if (racers.contains(touban))
            continue;
        racers.insert(touban, {QString::number(touban), e.mid(6, 4), number(e, 15, 2), number(e, 20, 4),
                               number(e, 25, 4), QStringLiteral("0"), QStringLiteral("0"), number(e, 31, 4),
                               number(e, 36, 4), number(e, 45, 4), number(e, 54, 4)});
    }
    return racers.values();
}

// Sensyu as an older Ban.mdb declares it, its rows kept: Id a plain INTEGER PRIMARY KEY, so a row
// stored after the last one was deleted takes that row's Id.
inline bool makeIdsReusable(const QString& db)
{
    return execSql(db, QStringLiteral("CREATE TABLE Plain (Id INTEGER PRIMARY KEY, Touban INTEGER NOT NULL UNIQUE, "
                                      "Namae TEXT, WT REAL, Gen REAL, GenP REAL, Kin REAL, KinP REAL, Touti REAL, "
                                      "ToutiP REAL, Motor REAL, Boat REAL) STRICT; "
                                      "INSERT INTO Plain SELECT * FROM Sensyu; DROP TABLE Sensyu; "
                                      "ALTER TABLE Plain RENAME TO Sensyu; CREATE INDEX Touban ON Sensyu (Touban);"));
}

// Another data control on the file deletes the racer and stores a new one, as the list or another
// program does; on a table of reusable Ids the new racer takes the Id of the last one deleted.
inline bool replaceRacer(const QString& db, int touban, int newTouban, const QString& newName)
{
    RecordSet other;
    if (!other.open(db) || !other.seek(float(touban)) || !other.deleteCurrent() || !other.addNew())
        return false;
    return other.setField(u"Touban", newTouban) && other.setField(u"Namae", newName) && other.store();
}

// Another program's connection to Ban.mdb, holding a write lock (BEGIN IMMEDIATE) until it
// ends or is released.
class WriteLock {
public:
    explicit WriteLock(const QString& db)
    {
        m_held = sqlite3_open_v2(db.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                 sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock()
    {
        release();
        sqlite3_close(m_db);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return m_held; }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

inline bool insertRacers(const QString& db, const QList<QStringList>& rows)
{
    for (const QStringList& r : rows) {
        if (!insertRacer(db, r[0].toInt(), r[1], r.mid(2)))
            return false;
    }
    return true;
}

// A data root with the empty database, the test platform and an application that knows the
// dialogs, the correction screen, the list and the stand-in main screen.
struct RacerScreensRig {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};

    RacerScreensRig()
    {
        root.installDatabase();
        app.registerScreen(QStringLiteral("Form2"), [](App& a) { return new FakeMainScreen(a); });
        registerRacerDialogs(app);
    }
    QString db() const { return root.file(QStringLiteral("Ban.mdb")); }
    FakeMainScreen* openMain() { return static_cast<FakeMainScreen*>(app.open(QStringLiteral("Form2"))); }
};
