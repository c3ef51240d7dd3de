/*
 * Tests the race card scanner: characters taken from fixed columns, the test for a racer line, how
 * scanRaceCard fills a RaceCardGrid by field, boat and race, and the marker it leaves behind. Most
 * tests read a card file from the test data directory into items and check chosen cells and the
 * marker. The byte-scan tests scan the same card twice, once from its raw bytes and once from the
 * decoded and split items. byteScanDiffers then compares the two grids cell by cell through
 * allCells, on hand-made rows, on whole cards and on random cards.
 */
#include "common/cp932.h"
#include "common/file_ops.h"
#include "common/text_file.h"
#include "racers/race_card.h"
#include "support/real_cards.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// TEST_DATA_DIR is a string literal, so the cards folder is joined to it at compile time and only
// the file name is added here.
QString card(const QString& name) { return QStringLiteral(TEST_DATA_DIR "/cards/") + name; }

QStringList itemsOf(const QString& path)
{
    const std::optional<QStringList> items = readDelimitedItems(path);
    // An unreadable file becomes a one-item list instead of an empty optional, so the scan still
    // runs and the test fails on its comparisons.
    return items.value_or(QStringList{QStringLiteral("<unreadable>")});
}

// Every cell of the grid, for comparing two scans whole.
QStringList allCells(const RaceCardGrid& grid)
{
    QStringList cells;
    // Counts from 0 through each limit inclusive, so index 0 and the top index are listed too;
    // both grids are walked in this same order, so a position in one list matches the same cell in
    // the other.
    for (int race = 0; race <= kCardRaces; ++race)
        for (int boat = 0; boat <= kCardBoats; ++boat)
            for (int field = 0; field <= kCardFields; ++field)
                cells << grid.at(field, boat, race);
    return cells;
}

// Scans the bytes as the import does and as the decoded card's items give, from the same marker,
// and tells where the two differ; empty when they agree.
QString byteScanDiffers(const QByteArray& card, const QString& venue, const QString& markerBefore)
{
    RaceCardGrid byItems;
    // Each scan gets its own copy of the starting marker because scanRaceCard changes it in place;
    // starting both from one value lets an untouched marker compare equal.
    QString itemsMarker = markerBefore;
    // The reference path decodes the whole card, splits it into items and scans the strings.
    scanRaceCard(splitDelimitedItems(Cp932::decode(card)), venue, byItems, itemsMarker);
    RaceCardGrid byBytes;
    QString bytesMarker = markerBefore;
    // The path under test scans the raw bytes, with no decoding done first.
    scanRaceCard(QByteArrayView(card), venue, byBytes, bytesMarker);
    // The marker is checked first, so a wrong marker is reported even when every cell agrees.
    if (bytesMarker != itemsMarker)
        return QStringLiteral("marker %1 instead of %2").arg(bytesMarker, itemsMarker);
    const QStringList want = allCells(byItems);
    const QStringList got = allCells(byBytes);
    // Both lists have the same length, because the same loops built them. Index i stands for
    // ((race·(kCardBoats+1))+boat)·(kCardFields+1)+field, and only the first difference is
    // reported.
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (got[i] != want[i])
            return QStringLiteral("cell %1 holds \"%2\" instead of \"%3\"").arg(i).arg(got[i], want[i]);
    }
    // An empty string means the scans agree; the callers compare against an empty QString.
    return {};
}

// The registration numbers of one race, boats 1..6.
QStringList raceTouban(const RaceCardGrid& grid, int race)
{
    QStringList t;
    // Boats run 1..kBoatsPerRace and field 2 is read, even though the grid itself has room for a
    // boat 7.
    for (int boat = 1; boat <= kBoatsPerRace; ++boat)
        t << grid.at(2, boat, race);
    return t;
}
} // namespace

class RaceCardTest : public QObject {
    Q_OBJECT
private slots:
    void columnsAreCountedInCharacters_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // Start is 1-based: in "1 4402…" position 1 is the boat digit, 2 the blank and 3..6 the
        // number.
        QTest::newRow("inside") << "1 4402乙藤智史39" << 3 << 4 << "4402";
        // Each full-width character takes one position, so the name begins at 7, right after the
        // four digits.
        QTest::newRow("full-width is one position") << "1 4402乙藤智史39" << 7 << 4 << "乙藤智史";
        QTest::newRow("runs past the end") << "1 4402乙藤" << 7 << 4 << "乙藤";
        // A start one past the last character gives an empty string, not an error.
        QTest::newRow("starts past the end") << "1 4402" << 7 << 4 << "";
        QTest::newRow("starts at the last character") << "1 4402" << 6 << 4 << "2";
    }
    void columnsAreCountedInCharacters()
    {
        QFETCH(QString, item);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(cardColumn(item, start, length), expected);
    }

    void racerLineNeedsBoatDigitAndBlank_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("racer");
        // Only boat digits 1 to 6 followed by an ASCII blank make a racer line.
        for (char d = '1'; d <= '6'; ++d)
            QTest::newRow(qPrintable(QStringLiteral("boat %1").arg(d))) << QStringLiteral("%1 4402").arg(d) << true;
        QTest::newRow("boat 0") << "0 4402" << false;
        QTest::newRow("boat 7") << "7 4402" << false;
        QTest::newRow("tab") << "1\t4402" << false;
        QTest::newRow("ideographic space") << "1\u30004402" << false;
        QTest::newRow("digit alone") << "1" << false;
        // A full-width digit is a different character from '1', so it is not a boat digit.
        QTest::newRow("full-width digit") << "１ 4402" << false;
    }
    void racerLineNeedsBoatDigitAndBlank()
    {
        QFETCH(QString, item);
        QFETCH(bool, racer);
        QCOMPARE(isRacerLine(item), racer);
    }

    // The number columns of real racer lines, whole: 10.00 and 100.00 touch the field before.
    void realLinesGiveTheirFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("ordinary")
            << "1 4402乙藤智史39福岡55A2 6.01 38.79 5.54 45.83 35 23.38 71 32.43 5 3136       8"
            << QStringList{"1", "4402", "乙藤智史", "55", " 6.01", " 38.79", " 5.54", " 45.83", " 23.38", " 32.43"};
        // In "51100.00" the "51" belongs to a column that is not checked; 100.00 fills its
        // six-character column with no leading blank.
        QTest::newRow("boat 2-rate 100.00")
            << "2 5128坪井爽佑27三重57B1 3.07 16.22 3.38 17.32 16  0.00 51100.00 611 6666      "
            << QStringList{"2", "5128", "坪井爽佑", "57", " 3.07", " 16.22", " 3.38", " 17.32", "  0.00", "100.00"};
        QTest::newRow("motor 2-rate 100.00")
            << "3 5026安河内健28佐賀55A2 6.95 50.45 0.00  0.00 58100.00 48  0.00 5 13          "
            << QStringList{"3", "5026", "安河内健", "55", " 6.95", " 50.45", " 0.00", "  0.00", "100.00", "  0.00"};
        QTest::newRow("local 2-rate 10.00")
            << "4 3454井川大作53岡山63B1 4.73 28.04 3.60 10.00 65 36.81 27 37.25 4 431        6"
            << QStringList{"4", "3454", "井川大作", "63", " 4.73", " 28.04", " 3.60", " 10.00", " 36.81", " 37.25"};
        // The line stops inside a column: the cut column keeps what is there (" 35.2"), and a
        // column that starts past the end reads as empty.
        QTest::newRow("ends before the boat rate")
            << "5 3202三品隆浩59東京54B1 4.40 22.86 4.00 10.00 41 35.2"
            << QStringList{"5", "3202", "三品隆浩", "54", " 4.40", " 22.86", " 4.00", " 10.00", " 35.2", ""};
    }
    void realLinesGiveTheirFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        RaceCardGrid grid;
        QString marker;
        // The smallest venue-01 card possible: its single racer line goes to boat 1 of race 1.
        scanRaceCard({"01BBGN", line, "01BEND"}, "01", grid, marker);
        QStringList got;
        for (int f = 1; f <= kCardColumnFields; ++f)
            got << grid.at(f, 1, 1);
        QCOMPARE(got, fields);
        // A cell that was never written keeps the single blank the grid starts with.
        QCOMPARE(grid.at(11, 1, 1), QStringLiteral(" ")); // never written
        QCOMPARE(grid.at(2, 2, 1), QStringLiteral(" "));
    }

    void clearedGridHoldsOneBlankEverywhere()
    {
        RaceCardGrid grid;
        // A cell is filled first, so clear has to overwrite a real value rather than pass on a
        // fresh grid.
        grid.set(2, 1, 1, "4402");
        grid.clear();
        for (int race = 1; race <= kCardRaces; ++race)
            for (int boat = 1; boat <= kCardBoats; ++boat)
                for (int field = 1; field <= kCardFields; ++field)
                    QCOMPARE(grid.at(field, boat, race), QStringLiteral(" "));
    }

    // Six racer lines make a race: a short race takes the next race's first line as its boat 6.
    void shortRaceShiftsTheLaterEntries()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("short_race.txt")), "01", grid, marker);
        // Lines fill the boats one after another, whatever the races they came from. The numbers
        // therefore run on without a break, and the one missing line leaves boat 6 of race 12
        // blank.
        QCOMPARE(raceTouban(grid, 1), (QStringList{"4001", "4002", "4003", "4004", "4005", "4006"}));
        QCOMPARE(raceTouban(grid, 2), (QStringList{"4007", "4008", "4009", "4010", "4011", "4012"}));
        QCOMPARE(raceTouban(grid, 12).mid(0, 5), (QStringList{"4067", "4068", "4069", "4070", "4071"}));
        QCOMPARE(grid.at(2, 6, 12), QStringLiteral(" "));
        QCOMPARE(marker, QStringLiteral("01BEND"));
    }

    void racerLinesPastRace14AreDropped()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("many_racers.txt")), "01", grid, marker);
        QCOMPARE(grid.at(2, 6, 14), QString::number(5000 - 84 * 11)); // the 84th line
        QCOMPARE(grid.at(2, 1, 1), QString::number(5000 - 11));
        QCOMPARE(grid.at(2, 7, 14), QStringLiteral(" "));
    }

    void blockEndsAtTheEndOfTheCard()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("no_block_end.txt")), "01", grid, marker);
        QCOMPARE(raceTouban(grid, 2), (QStringList{"4007", "4008", "4009", "4010", "4011", "4012"}));
        QCOMPARE(grid.at(2, 1, 3), QStringLiteral(" "));
        // An empty last item still counts as the item read, and it sets the marker to empty.
        QCOMPARE(marker, QString()); // the last item is the empty line after race 2
    }

    // "12BEND" is tested before each read: inside another block it ends the block scan and the
    // outer scan reads on to the last line; for venue 12 its own end line comes first.
    void bend12EndsTheBlockScan()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("bend12_inside.txt")), "01", grid, marker);
        QCOMPARE(raceTouban(grid, 1), (QStringList{"4301", "4302", "4303", "4304", "4305", "4306"}));
        QCOMPARE(grid.at(2, 1, 2), QStringLiteral(" "));
        QCOMPARE(marker, QStringLiteral("FINALB"));

        RaceCardGrid grid12;
        QString marker12;
        // The venue's own end line comes before "1 4402", so that later racer line is never
        // stored.
        const QStringList items{"12BBGN", "1 4401", "12BEND", "1 4402", "FINALB"};
        scanRaceCard(items, "12", grid12, marker12);
        QCOMPARE(grid12.at(2, 1, 1), QStringLiteral("4401"));
        QCOMPARE(grid12.at(2, 2, 1), QStringLiteral(" "));
        QCOMPARE(marker12, QStringLiteral("12BEND"));
    }

    void markerTellsWhetherTheVenueWasMet_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The marker becomes the last item read, cut to its first six characters, whether the
        // venue's block was met or not.
        QTest::newRow("not held") << QStringList{"STARTB", "02BBGN", "1 4001", "02BEND", "FINALB"} << "" << "FINALB";
        QTest::newRow("no last line") << QStringList{"STARTB", "02BBGN", "02BEND", "x"} << "" << "x";
        QTest::newRow("held") << QStringList{"01BBGN", "1 4001", "01BEND", "FINALB"} << "" << "01BEND";
        // With no items nothing is read, so the marker keeps the value it came in with.
        QTest::newRow("no items keep the last import's marker") << QStringList{} << "FINALB" << "FINALB";
        QTest::newRow("marker is six characters") << QStringList{"FINALB and more"} << "" << "FINALB";
    }
    void markerTellsWhetherTheVenueWasMet()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, before);
        QFETCH(QString, after);
        RaceCardGrid grid;
        QString marker = before;
        scanRaceCard(items, "01", grid, marker);
        QCOMPARE(marker, after);
    }

    // Indented racer lines lose their blanks when the card is split into items and count; a tab, an
    // ideographic space or boats 0 and 7 make no racer line.
    void indentedLinesCountOthersDoNot()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("indented.txt")), "01", grid, marker);
        QCOMPARE(grid.at(2, 1, 1), QStringLiteral("4201"));
        QCOMPARE(grid.at(1, 1, 1), QStringLiteral("1"));
        // The second racer stored is 4206, so none of the lines between the first racer and this
        // one were counted.
        QCOMPARE(grid.at(2, 2, 1), QStringLiteral("4206"));
        QCOMPARE(grid.at(2, 3, 1), QStringLiteral(" "));
    }

    void commaEndsAnItem()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("comma_line.txt")), "01", grid, marker);
        QCOMPARE(raceTouban(grid, 1).mid(0, 5), (QStringList{"4101", "4102", "4103", "4104", " "}));
        QCOMPARE(grid.at(10, 2, 1), QStringLiteral(" 32.43")); // cut at the comma after its columns
        QCOMPARE(grid.at(5, 4, 1), QStringLiteral(" 6.01"));
        QCOMPARE(grid.at(7, 4, 1), QStringLiteral(" ")); // the item ends at position 30
        // This field holds an empty string, which is not the single blank that cells never written
        // keep.
        QCOMPARE(grid.at(10, 4, 1), QString());
    }

    void nameOfFourFullWidthCharactersIsReadWhole()
    {
        RaceCardGrid grid;
        QString marker;
        scanRaceCard(itemsOf(card("full_venue.txt")), "01", grid, marker);
        // The ideographic space inside the name counts as one of its four characters.
        QCOMPARE(grid.at(3, 6, 1), QStringLiteral("髙野　司"));
        QCOMPARE(grid.at(3, 1, 2), QStringLiteral("ＡＢ①～"));
        // Venue 02's block comes first and is not read.
        QCOMPARE(grid.at(2, 1, 1), QStringLiteral("3001"));
    }

    // The import scans the card's bytes and decodes only the racer lines and the last item read;
    // it must give what the scan of the whole decoded card gives, on every kind of byte the card
    // may hold next to the bytes it tests.
    void byteScanGivesWhatTheDecodedScanGives_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("venue");
        // Adds one row, a card's bytes and the venue to scan for.
        const auto row = [](const char* name, const QByteArray& card, const QString& venue) {
            QTest::newRow(name) << card << venue;
        };
        // A racer line with non-ASCII bytes in its name columns, used in most of the rows below.
        const QByteArray line = "1 4402\x89\xB3\x93\xA1\x92\x71\x8E\x6A"
                                "39FUK55A2 6.01 38.79 5.54 45.83 35 23.38 71 32.43";
        row("plain block", "STARTB\r\n01BBGN\r\n" + line + "\r\n01BEND\r\nFINALB\r\n", "01");
        row("block start after blanks after a comma", "x,  01BBGN\n" + line + "\n01BEND\n", "01");
        row("block start after blanks at the start", "   01BBGN\n" + line + "\n01BEND", "01");
        row("block start inside an item", "x 01BBGN\n" + line + "\n01BEND\nlast", "01");
        // A lone lead byte just before the block start, set against a whole pair in the next row.
        // The byte scan has to join the following byte to the lead byte exactly as decoding does.
        row("block start after a lead byte",
            "\x81"
            "01BBGN\n" +
                line + "\n01BEND\nlast",
            "01");
        row("block start after a whole pair",
            "\x82\xA0"
            "01BBGN\n" +
                line + "\n01BEND\nlast",
            "01");
        row("lead byte before each item end", "a\x81,01BBGN\x81\r\n" + line + "\x81\r\n\x9F\n01BEND\x81,\xE0", "01");
        row("lead byte before a blank", "01BBGN\n1\x81 4401\n\x81 1 4402\n01BEND", "01");
        row("unassigned pair in a racer line",
            "01BBGN\n1 4401\x85\x40\x85\x40"
            "ABCD55\n01BEND",
            "01");
        row("control bytes ICU turns round",
            "01BBGN\n1 \x1A\x1C\x7F"
            "4401\n\x1A"
            "01BEND",
            "01");
        row("half-width katakana and the bytes past them",
            "01BBGN\n1 4401\xB1\xB2\xB3\xB4\x80\xA0\xFD\xFE\xFF"
            "55\n01BEND",
            "01");
        // The card stops after a lead byte that has no second byte.
        row("the card ends in a lead byte", "01BBGN\n" + line + "\n\x88", "01");
        row("the card ends in a blank after a comma", "01BBGN\n" + line + ", ", "01");
        // Every kind of line break must split the items the same way on both paths.
        row("lone CR, lone LF, LF CR", "01BBGN\r" + line + "\n" + line + "\n\r" + line + "\r\r\n01BEND", "01");
        row("12BEND ends the block, a later block start starts it again",
            "01BBGN\n" + line + "\n12BEND\n2 4001\n01BBGN\n3 4002\n01BEND\nFINALB", "01");
        row("12BEND and no second block", "01BBGN\n" + line + "\n12BEND\n2 4001\nFINALB and more", "01");
        row("12BEND is the last item", "01BBGN\n" + line + "\n12BEND", "01");
        row("venue 12 ends at its own end", "12BBGN\n" + line + "\n12BEND\n1 4402\nFINALB", "12");
        row("not held", "STARTB\n02BBGN\n" + line + "\n02BEND\nFINALB\n", "01");
        row("not held, last line cut", "STARTB\n02BBGN\n02BEND\nFIN", "01");
        // Cards with no content at all must leave the grid and the marker just as the decoded scan
        // leaves them.
        row("empty card", QByteArray(), "01");
        row("blanks only", QByteArray("   "), "01");
        row("line ends only", QByteArray("\r\n\r\n"), "01");
        // The venue code is compared as decoded text, so a code outside ASCII must still find its
        // block.
        row("a full-width venue code is compared as text",
            "\x82\x4F\x82\x50"
            "BBGN\n" +
                line +
                "\n\x82\x4F\x82\x50"
                "BEND\n",
            QStringLiteral("０１"));
        row("a one-character venue code", "1BBGN\n" + line + "\n1BEND\n", "1");
        row("a venue code with a comma", "0,BBGN\n" + line + "\n0,BEND\n", "0,");
        row("a venue code with a blank", " 1BBGN\n" + line + "\n 1BEND\n", " 1");
        row("no venue code", "BBGN\n" + line + "\nBEND\n", "");
    }
    void byteScanGivesWhatTheDecodedScanGives()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, venue);
        // Each card is scanned from both an empty marker and "FINALB", so either starting state
        // must give the same result.
        for (const QString& before : {QString(), QStringLiteral("FINALB")})
            QCOMPARE(byteScanDiffers(card, venue, before), QString());
    }

    // The hand-made cards and the real ones, for every venue code and a few that are none.
    void byteScanOfWholeCards_data()
    {
        QTest::addColumn<QString>("path");
        // Every .txt card in the data folder becomes a row.
        for (const QString& name : QDir(QStringLiteral(TEST_DATA_DIR "/cards")).entryList({"*.txt"}, QDir::Files))
            QTest::newRow(qPrintable(name)) << card(name);
        for (const QString& name : {QStringLiteral("B240103.TXT"), QStringLiteral("B240520.TXT")}) {
            // A real card that is absent is reported with an info message and skipped, so the test
            // does not fail without it.
            if (hasRealCard(name))
                QTest::newRow(qPrintable(name)) << realCardPath(name);
            else
                qInfo("%s", missingRealCardMessage(name).constData());
        }
    }
    void byteScanOfWholeCards()
    {
        QFETCH(QString, path);
        // An unreadable file becomes empty bytes, and the next check then fails.
        const QByteArray bytes = readWholeFile(path).value_or(QByteArray());
        QVERIFY(!bytes.isEmpty());
        // "00", "25" and "A1" are codes with no block in these cards; the loop adds "01" to "24",
        // for example v = 3 gives "03".
        QStringList venues{QStringLiteral("00"), QStringLiteral("25"), QStringLiteral("A1")};
        for (int v = 1; v <= 24; ++v)
            venues << QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
        for (const QString& venue : venues)
            QVERIFY2(byteScanDiffers(bytes, venue, QStringLiteral("x")).isEmpty(), qPrintable(venue));
    }

    // Cards put together at random from the lines the scan tests and the bytes around them.
    void byteScanOfRandomCards()
    {
        // Pieces include the markers, lines that are and are not racer lines, lone and paired lead
        // bytes, blanks, commas and each line break.
        const QList<QByteArray> pieces{
            "01BBGN", "01BEND",   "12BEND",   "12BBGN",  "FINALB",
            "1 4401", "6 4406",   "7 4407",   "1\t4401", "1 4402\x89\xB3\x93\xA1 55 6.01 38.79",
            "\x81",   "\x82\xA0", "\x85\x40", "\x1A",    "\xA0",
            "\xFF",   " ",        "  ",       ",",       "\r",
            "\n",     "\r\n",     "x",        "0",       "2 ",
            "BBGN"};
        // A fixed seed makes the same 3000 cards every run, so a failure can be repeated; the
        // message prints the card's bytes as hex.
        QRandomGenerator random(20240103);
        for (int round = 0; round < 3000; ++round) {
            QByteArray card;
            // bounded(1, 40) gives 1 to 39 pieces per card.
            const int count = random.bounded(1, 40);
            for (int i = 0; i < count; ++i)
                card += pieces[random.bounded(int(pieces.size()))];
            for (const QString& venue : {QStringLiteral("01"), QStringLiteral("12")}) {
                const QString differs = byteScanDiffers(card, venue, QStringLiteral("before"));
                QVERIFY2(differs.isEmpty(),
                         qPrintable(
                             QStringLiteral("%1 on %2: %3").arg(venue, QString::fromLatin1(card.toHex(' ')), differs)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(RaceCardTest)
#include "race_card_test.moc"
