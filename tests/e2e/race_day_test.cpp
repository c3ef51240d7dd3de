// One whole race day walked through the screens only, as a user does it: start on a fresh data
// root, accept the terms, choose a venue, import the card, correct, add a racer, write the CSV,
// choose a rate format, adjust, send, save; then a second run restores that day. Once with the
// real card of that day, once with a made-up card of the same layout.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/cp932.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/real_cards.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// A data-driven walk through the app's screens by clicks and keys, checked against figures the
// test reads from the card itself. readVenue12 parses venue 12's racer lines into CardRacer
// values, and the expected database rows, CSV bytes and ability-file records are built from them
// and from the inputs typed on the way. Both runs share one TempRoot and one TestPlatform but each
// has its own App, scoped in a block, so the first App is gone before the files are changed
// between the runs and before the second App opens the restored day.
const QString kVenueFolder = QStringLiteral("ZiZeziZedo/Suminoe(12)");
// The name the save screen offers, and the subfolder of kVenueFolder that the day is saved into
// and later restored from.
const QString kDayName = QStringLiteral("レース24.05.20");

QWidget* focused()
{
    // May be null when no widget has the focus; press checks for that.
    return QApplication::focusWidget();
}

// Presses a key on whatever has the focus, as the keyboard does.
void press(Qt::Key key)
{
    QWidget* w = focused();
    // A failed QVERIFY2 returns only from this helper, so the calling test records the failure and
    // goes on.
    QVERIFY2(w, "nothing has the focus");
    QTest::keyClick(w, key);
}

void typeInto(QWidget* w, const QString& text)
{
    QVERIFY(w);
    // One key event a character; QTest's own typing knows only ASCII.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Reads the first four bytes of a 1-based 20-byte record as a float in host byte order; record 3
// starts at offset 40 and needs at least 44 bytes, otherwise 0 is returned.
float recordValue(const QByteArray& file, int record)
{
    float v = 0;
    if ((record - 1) * 20 + 4 <= file.size())
        std::memcpy(&v, file.constData() + (record - 1) * 20, 4);
    return v;
}

} // namespace

// Holds the card parser and the number formatting from which the expected rows, CSV and ability
// records are built.
class RaceDayTest : public QObject {
    Q_OBJECT

    // The racer lines of venue 12's block, as a person reads the card: registration number,
    // name and the figures in their columns.
    struct CardRacer {
        int touban;
        QString name;
        // Parsed from fixed 1-based columns: wt 15–16, gen 19–23, genP 24–29, touti 30–34, toutiP
        // 35–40, motor 44–49, boat 53–58.
        double wt, gen, genP, touti, toutiP, motor, boat;
    };
    // Decodes the card as CP932, splits it on CRLF and keeps the lines after "12BBGN" that start
    // with a boat digit 1–6 and a space, stopping at "12BEND" or at the end of the text; the
    // result is sorted by registration number.
    static QList<CardRacer> readVenue12(const QByteArray& cardBytes)
    {
        const QString text = Cp932::decode(cardBytes);
        QList<CardRacer> racers;
        bool in = false;
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            if (line.startsWith(QStringLiteral("12BBGN")))
                in = true;
            else if (line.startsWith(QStringLiteral("12BEND")))
                break;
            else if (in && line.size() > 2 && line[0] >= u'1' && line[0] <= u'6' && line[1] == u' ') {
                // Columns are 1-based and inclusive, so num(15, 16) takes mid(14, 2); blank or
                // non-numeric text gives 0.
                const auto num = [&](int from, int to) {
                    return line.mid(from - 1, to - from + 1).trimmed().toDouble();
                };
                // Characters 3–6 of the line, right after the boat digit and the space.
                const int touban = line.mid(2, 4).toInt();
                // A number already collected is skipped, so a racer on several lines counts once,
                // with the figures of the first of them.
                bool seen = false;
                for (const CardRacer& r : racers)
                    seen = seen || r.touban == touban;
                if (!seen)
                    racers.append({touban, line.mid(6, 4), num(15, 16), num(19, 23), num(24, 29), num(30, 34),
                                   num(35, 40), num(44, 49), num(53, 58)});
            }
        }
        // Ascending number, the order the import is expected to give the rows by Id.
        std::sort(racers.begin(), racers.end(),
                  [](const CardRacer& a, const CardRacer& b) { return a.touban < b.touban; });
        return racers;
    }

    static QString shown(double v)
    {
        // Whole values print without a decimal point and others with up to 15 significant digits:
        // 52.0 gives "52", 5.5 gives "5.5".
        return v == std::floor(v) ? QString::number(qlonglong(v)) : QString::number(v, 'g', 15);
    }

private slots:
    void wholeRaceDayThenRestore_data()
    {
        QTest::addColumn<QString>("cardPath");
        QTest::addColumn<bool>("real");
        // The real card is looked up by realCardPath; the hand-made one has the same layout.
        QTest::newRow("real card B240520") << realCardPath(QStringLiteral("B240520.TXT")) << true;
        QTest::newRow("hand-made card") << handMadeCardPath(QStringLiteral("race_day.txt")) << false;
    }
    void wholeRaceDayThenRestore()
    {
        QFETCH(QString, cardPath);
        QFETCH(bool, real);
        // Without the real card file this row is skipped, while the hand-made row still runs.
        if (real)
            SKIP_WITHOUT_REAL_CARD(QStringLiteral("B240520.TXT"));
        const QByteArray cardBytes = readFileBytes(cardPath);
        const QList<CardRacer> card = readVenue12(cardBytes);
        // Both cards have 44 distinct racers in venue 12's block; the ability-file loop below
        // counts on the added racer landing in row 45.
        QCOMPARE(card.size(), 44);
        TempRoot root;
        // The database starts under Corvaline; the checks after Form1 opens find it at the root
        // and no longer there.
        QVERIFY(root.installDatabase(QStringLiteral("Corvaline/Ban.mdb")));

        // ---- First run: the road of one race day.
        TestPlatform platform;
        // The same platform, and so the same date, serves both runs.
        platform.date = QDate(2024, 5, 20);
        {
            // The block ends this App before the database and the ability file are edited for the
            // second run.
            App app(root.path(), platform);
            registerAllScreens(app);
            QVERIFY(app.open(QStringLiteral("Form1")));
            QVERIFY(root.exists(QStringLiteral("ZiZeziZedo")));
            QVERIFY(root.exists(QStringLiteral("Ban.mdb")));
            QVERIFY(!root.exists(QStringLiteral("Corvaline/Ban.mdb")));
            // The user puts the day's card into the data folder.
            QVERIFY(root.write(QStringLiteral("ZiZeziZedo/Ban.txt"), cardBytes));

            Screen* terms = app.screen(QStringLiteral("Kyodaku"));
            QVERIFY(terms && QTest::qWaitForWindowActive(terms));
            press(Qt::Key_Return);
            Screen* menu = app.screen(QStringLiteral("Form5"));
            QVERIFY(menu && menu->isVisible());
            click(control(menu, QStringLiteral("Label2")));
            Screen* map = app.screen(QStringLiteral("Form11"));
            QVERIFY(map && map->isVisible());
            // Form18 does not open here because Ban.txt was written before the map was reached.
            QVERIFY(!app.screen(QStringLiteral("Form18"))); // the card is there
            click(control(map, QStringLiteral("Label12")));
            QCOMPARE(app.state.venueCode, QStringLiteral("12"));
            QVERIFY(root.exists(kVenueFolder));
            Screen* main = app.screen(QStringLiteral("Form2"));
            QVERIFY(main && QTest::qWaitForWindowActive(main));
            QCOMPARE(control<QLabel>(main, QStringLiteral("lblRaceBA"))->text(), QStringLiteral("住之江(12)"));

            // Import: the venue's 44 racers in ascending number, the last one shown.
            press(Qt::Key_Return); // the focus is on "番組表から全部追加"
            const QString db = root.file(QStringLiteral("Ban.mdb"));
            QStringList expected;
            for (const CardRacer& r : card)
                expected << QStringLiteral("%1|%2").arg(r.touban).arg(r.name);
            // Each expected row is "number|name" in the card's ascending order, which is the order
            // the import inserts them.
            QCOMPARE(queryRows(db, QStringLiteral("SELECT Touban, Namae FROM Sensyu ORDER BY Id")), expected);
            QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtTouban"))->text(),
                     QString::number(card.last().touban));
            QCOMPARE(focused(), control(main, QStringLiteral("cmdItiran")));

            // Correct the first racer's recent win rate on the correction screen.
            click(control(main, QStringLiteral("cmdTeisei")));
            Screen* correction = app.screen(QStringLiteral("Form8"));
            QVERIFY(correction && QTest::qWaitForWindowActive(correction));
            click(control(correction, QStringLiteral("lblKin")));
            typeInto(control(correction, QStringLiteral("txtKin")), QStringLiteral("6.50"));
            QTest::keyClick(control(correction, QStringLiteral("txtKin")), Qt::Key_Return);
            // LIMIT 2 shows that only the first racer's Kin changed: the second still reads 0.0.
            QCOMPARE(queryRows(db, QStringLiteral("SELECT Kin FROM Sensyu ORDER BY Id LIMIT 2")),
                     (QStringList{QStringLiteral("6.5"), QStringLiteral("0.0")}));
            click(control(correction, QStringLiteral("Command2")));
            settle();

            // Add a racer on the main screen, moving on with Enter.
            QVERIFY(QTest::qWaitForWindowActive(main));
            click(control(main, QStringLiteral("cmdAdd")));
            QCOMPARE(focused(), control(main, QStringLiteral("txtTouban")));
            // Each Enter moves the focus to the next field, so the eleven values fill them in
            // order: number, name, WT, Gen, then the rest, with Kin 5, touti 6 and Boat 38.5;
            // after the last Enter the focus is back on txtTouban.
            const QStringList added{"9998", QStringLiteral("試験太郎"), "52", "5.5", "40", "5", "30", "6", "45", "33.3",
                                    "38.5"};
            for (const QString& value : added) {
                typeInto(focused(), value);
                press(Qt::Key_Return);
            }
            QCOMPARE(focused(), control(main, QStringLiteral("txtTouban")));
            QCOMPARE(queryRows(db, QStringLiteral(
                                       "SELECT Touban, Namae, WT, Gen, Boat FROM Sensyu ORDER BY Id DESC LIMIT 1")),
                     QStringList{QStringLiteral("9998|試験太郎|52.0|5.5|38.5")});

            // Write the CSV from the racer list and close it.
            click(control(main, QStringLiteral("cmdItiran")));
            Screen* list = app.screen(QStringLiteral("DispList"));
            QVERIFY(list && list->isVisible());
            click(control(list, QStringLiteral("Command3")));
            QCOMPARE(app.state.csvMade, 1);
            QByteArray csv;
            const QList<CardRacer>& rows = card;
            for (int i = 0; i < rows.size(); ++i) {
                const CardRacer& r = rows[i];
                // Per racer: number, quoted name, wt, gen, genP, Kin (6.5 for the first racer
                // only), a literal 0, touti, toutiP, motor, boat. The eight-string arg fills %2 to
                // %9 and the last arg fills %10.
                csv += Cp932::encode(QStringLiteral("%1,\"%2\",%3,%4,%5,%6,0,%7,%8,%9,%10\r\n")
                                         .arg(r.touban)
                                         .arg(r.name, shown(r.wt), shown(r.gen), shown(r.genP),
                                              i == 0 ? QStringLiteral("6.5") : QStringLiteral("0"), shown(r.touti),
                                              shown(r.toutiP), shown(r.motor))
                                         .arg(shown(r.boat)))
                           .value();
            }
            // The added racer's line shows the typed values as they were entered, and the file
            // ends with one more empty CRLF line.
            csv += Cp932::encode(QStringLiteral("9998,\"試験太郎\",52,5.5,40,5,30,6,45,33.3,38.5\r\n\r\n")).value();
            QCOMPARE(root.read(QStringLiteral("Ban10.csv")), csv);
            click(control(list, QStringLiteral("Command2")));
            settle();

            // Transfer: rate format 1, all figures from the card, send.
            QVERIFY(root.write(QStringLiteral("Nouriyoku.Text"), QByteArray()));
            click(control(main, QStringLiteral("Command5")));
            Screen* format = app.screen(QStringLiteral("Form30"));
            QVERIFY(format && format->isVisible());
            // The first screen is disabled while the rate-format picker is open.
            QVERIFY(!app.screen(QStringLiteral("Form1"))->isEnabled());
            click(control(format, QStringLiteral("Label1")));
            QCOMPARE(app.state.rateFormat, 1);
            click(control(format, QStringLiteral("Command1")));
            settle();
            Screen* preview = app.screen(QStringLiteral("DispList11"));
            QVERIFY(preview && QTest::qWaitForWindowActive(preview));
            click(control(preview, QStringLiteral("Label2")));
            click(control(preview, QStringLiteral("Label14")));
            settle();
            Screen* save = app.screen(QStringLiteral("Form12"));
            QVERIFY(save && save->isVisible());
            // After the send, the main screen and the preview are closed, and only the save screen
            // stays.
            QVERIFY(!app.screen(QStringLiteral("Form2")));
            QVERIFY(!app.screen(QStringLiteral("DispList11")));

            // The ability file: 448 records, the racers in table order with their score.
            const QByteArray ability = root.read(QStringLiteral("Nouriyoku.Text"));
            // 64 rows of 7 records of 20 bytes each: 448 records, 8960 bytes. Row r starts at
            // record r*7+1, and records 1, 2, 5, 6 and 7 of each row are checked.
            QCOMPARE(ability.size(), 8960);
            for (int row = 1; row <= 64; ++row) {
                const int r = row - 1;
                double c = 0, n = 0, v = 0, b = 0;
                float regNo = 0;
                if (r < card.size()) {
                    regNo = float(card[r].touban);
                    // Each figure goes through float, so the doubles match the single-precision
                    // values stored in the file; n is Kin, which is 6.5 for the first racer only.
                    c = float(card[r].gen), n = r == 0 ? float(6.5) : 0, v = float(card[r].touti),
                    b = float(card[r].boat);
                } else if (r == card.size()) {
                    // Row 45 is the added racer; rows after it stay all zero, which still gives a
                    // score of 18.0.
                    regNo = 9998, c = 5.5f, n = 5, v = 6, b = 38.5f;
                }
                // For the added racer: (5.5*2.5 + 5*2.5 + 6*2.5)/3 = 13.75, and 13.75 + 16 + 3.85
                // + 2 = 35.6.
                const double x = (c * 2.5 + n * 2.5 + v * 2.5) / 3 + 16 + b * 0.1 + 2;
                // Rounded half up to one decimal after a float round-trip; 35.6 becomes about
                // 355.99998 + 0.5, which floors to 356 and so gives 35.6.
                const float score = float(std::floor(double(float(x)) * 10 + 0.5) / 10);
                const int first = r * 7 + 1;
                QCOMPARE(recordValue(ability, first), regNo);
                QCOMPARE(recordValue(ability, first + 1), float(c));
                QCOMPARE(recordValue(ability, first + 4), float(b));
                QCOMPARE(recordValue(ability, first + 5), score);
                QCOMPARE(recordValue(ability, first + 6), 0.0f);
            }

            // Save under today's name.
            QCOMPARE(control<QPlainTextEdit>(save, QStringLiteral("Text1"))->toPlainText(), kDayName);
            click(control(save, QStringLiteral("lblHozon")));
            QVERIFY(control(save, QStringLiteral("lblHozon2"))->isVisible());
            QCOMPARE(control<QLabel>(save, QStringLiteral("lblHozon2"))->text(), QStringLiteral("保存しました"));
            // Saving copies the three current-day files unchanged into the day's folder.
            for (const QString& name :
                 {QStringLiteral("Ban.mdb"), QStringLiteral("Ban10.csv"), QStringLiteral("Nouriyoku.Text")})
                QCOMPARE(fileContent(root.file(kVenueFolder + u'/' + kDayName + u'/' + name)),
                         fileContent(root.file(name)));
            click(control(save, QStringLiteral("Command1"))); // END
            // END on the save screen ends the program.
            QVERIFY(app.hasEnded());
        }
        settle();

        // ---- Between the runs the current day changes.
        QVERIFY(execSql(root.file(QStringLiteral("Ban.mdb")), QStringLiteral("DELETE FROM Sensyu")));
        QVERIFY(root.write(QStringLiteral("Nouriyoku.Text"), QByteArray(8960, '\0')));
        // Kept to show that the restore leaves Ban10.csv untouched.
        const QByteArray csvBefore = root.read(QStringLiteral("Ban10.csv"));

        // ---- Second run: restore the saved day and see it on the main screen.
        {
            App app(root.path(), platform);
            registerAllScreens(app);
            QVERIFY(app.open(QStringLiteral("Form1")));
            QVERIFY(QTest::qWaitForWindowActive(app.screen(QStringLiteral("Kyodaku"))));
            press(Qt::Key_Return);
            click(control(app.screen(QStringLiteral("Form5")), QStringLiteral("Label3")));
            Screen* restore = app.screen(QStringLiteral("Form55"));
            QVERIFY(restore && restore->isVisible());
            auto* path = control<QLineEdit>(restore, QStringLiteral("Text1"));
            QVERIFY(path);
            path->clear();
            // The path is typed in the form that Paths::shown gives, character by character, as a
            // user would type it.
            typeInto(path, Paths::shown(root.file(kVenueFolder + u'/' + kDayName)));
            click(control(restore, QStringLiteral("Label6")));
            QVERIFY(control(restore, QStringLiteral("Label7"))->isVisible());
            const QString day = kVenueFolder + u'/' + kDayName + u'/';
            // The restore puts Ban.mdb and the ability file back from the day's folder and leaves
            // the CSV as it was.
            QCOMPARE(fileContent(root.file(QStringLiteral("Ban.mdb"))),
                     fileContent(root.file(day + QStringLiteral("Ban.mdb"))));
            QCOMPARE(root.read(QStringLiteral("Nouriyoku.Text")), root.read(day + QStringLiteral("Nouriyoku.Text")));
            QCOMPARE(root.read(QStringLiteral("Ban10.csv")), csvBefore);
            click(control(restore, QStringLiteral("Command3")));
            settle();
            Screen* map = app.screen(QStringLiteral("Form11"));
            QVERIFY(map && map->isVisible());
            click(control(map, QStringLiteral("Label12")));
            Screen* main = app.screen(QStringLiteral("Form2"));
            QVERIFY(main && main->isVisible());
            // After the restore the main screen shows the lowest-numbered racer, with the
            // corrected Kin from the first run, even though the racer table was emptied in
            // between.
            QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtTouban"))->text(),
                     QString::number(card.first().touban));
            QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtKin"))->text(), QStringLiteral("6.5"));
            app.endProgram();
        }
    }
};

QTEST_MAIN(RaceDayTest)
#include "race_day_test.moc"
