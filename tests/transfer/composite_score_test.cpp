/*
 * Checks the ability-table computations against fixed numbers. It covers the composite score each
 * rate format gives a row, one-decimal rounding and the text of score and cell values, and the
 * pairing of upper and lower rows by registration number. It also covers the card operations that
 * copy rows or one column from the lower table into the upper one and rescore them. Tables are
 * value arrays indexed [row][column] with rows 1 to 64, filled through setRow. Expected scores are
 * compared bit for bit, so each must be the exact single the code produces.
 */
#include "transfer/ability_text.h"
#include "transfer/adjustments.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Exact comparison of singles (QCOMPARE on floats is fuzzy).
bool sameSingle(float a, float b)
{
    // Bitwise comparison: 0.f and -0.f count as different, and a result one unit off in the last
    // place fails even if it would print the same.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The message prints both sides with nine significant digits, enough to tell any two distinct
// singles apart.
#define COMPARE_SINGLE(actual, expected)                                                                               \
    QVERIFY2(sameSingle((actual), (expected)),                                                                         \
             qPrintable(QStringLiteral("%1 != %2").arg(double(actual), 0, 'g', 9).arg(double(expected), 0, 'g', 9)))

void setRow(AbilityRows& table, int row, std::initializer_list<float> values)
{
    // Starts at column 1, the registration number, leaving column 0 untouched; a lower row's five
    // values fill columns 1 to 5, an upper row's seven reach columns 6 and 7.
    int column = 1;
    for (float v : values)
        table[size_t(row)][size_t(column++)] = v;
}

// A lower table of three racers and an upper table holding two of them and one who is not in
// the lower table; rows 4 to 64 empty in both.
struct Tables {
    AbilityRows upper{};
    AbilityRows lower{};
    Tables()
    {
        // Racer 4001's lower row is the worked format 1 case, so scoring it gives 37.9.
        setRow(lower, 1, {4001, 6.5f, 7, 5.8f, 38.5f});
        setRow(lower, 2, {4002, 5, 5, 5, 40});
        setRow(lower, 3, {4003, 4, 4.5f, 3, 30});
        // Upper rows carry scores of their own in column 6 (55.5, 44.4, 33.3) and a 9 after them,
        // so the tests can see which survive a copy; racers sit at different rows in the two
        // tables.
        setRow(upper, 1, {4003, 1, 1, 1, 1, 55.5f, 9});
        setRow(upper, 2, {4999, 2, 2, 2, 2, 44.4f, 9});
        setRow(upper, 3, {4001, 3, 3, 3, 3, 33.3f, 9});
    }
};

} // namespace

class CompositeScoreTest : public QObject {
    Q_OBJECT
private slots:
    void workedScores_data()
    {
        QTest::addColumn<int>("rateFormat");
        QTest::addColumn<QList<float>>("rates"); // c, n, v, b
        QTest::addColumn<float>("score");
        QTest::addColumn<QString>("shown");
        QTest::newRow("format 1") << 1 << QList<float>{6.5f, 7, 5.8f, 38.5f} << 37.9f << "37.9";
        QTest::newRow("format 2") << 2 << QList<float>{6.5f, 7, 45, 38.5f} << 38.7f << "38.7";
        QTest::newRow("format 3") << 3 << QList<float>{6.5f, 50, 45, 38.5f} << 39.1f << "39.1";
        QTest::newRow("format 4") << 4 << QList<float>{40, 40, 40, 40} << 37.f << "37";
        // An all-zero row still scores 18, the value every empty row of a scored table is expected
        // to hold.
        QTest::newRow("empty row") << 1 << QList<float>{0, 0, 0, 0} << 18.f << "18";
        QTest::newRow("empty row, boat 35") << 3 << QList<float>{0, 0, 0, 35} << 21.5f << "21.5";
        QTest::newRow("exactly halfway") << 1 << QList<float>{6.5f, 5, 5, 40} << 35.8f << "35.8";
        QTest::newRow("halfway but for single error") << 1 << QList<float>{6.34f, 6.34f, 6.34f, 40} << 37.9f << "37.9";
        // The same rates as the format 1 row score 24.3 here instead of 37.9, so the format
        // changes how each rate counts.
        QTest::newRow("percentages weigh 0.15") << 4 << QList<float>{6.5f, 7, 5.8f, 38.5f} << 24.3f << "24.3";
    }

    void workedScores()
    {
        QFETCH(int, rateFormat);
        QFETCH(QList<float>, rates);
        QFETCH(float, score);
        QFETCH(QString, shown);
        AbilityRows table{};
        // Row 7 rather than 1 checks that the given row is scored; the trailing 99.9 sits in the
        // score column and must be overwritten.
        setRow(table, 7, {4444, rates[0], rates[1], rates[2], rates[3], 99.9f});
        computeCompositeScore(table, 7, rateFormat);
        COMPARE_SINGLE(table[7][ability::CompositeScore], score);
        QCOMPARE(abilityCellText(table[7][ability::CompositeScore]), shown);
        QCOMPARE(table[7][ability::BoatRate], rates[3]); // only the score is written
    }

    void roundingToOneDecimal_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("rounded");
        // 35.75 and 35.25 are exact in binary, so these are true ties; both go up, and -35.75 goes
        // to -35.8, so ties round away from zero.
        QTest::newRow("half at .75 goes up") << 35.75f << "35.8" << 35.8f;
        QTest::newRow("half at .25 goes up") << 35.25f << "35.3" << 35.3f;
        // 37.85 has no exact single: the nearest one rounds up and the next one down gives 37.8,
        // so rounding follows the stored single, not the decimal literal.
        QTest::newRow("single nearest 37.85") << 37.85f << "37.9" << 37.9f;
        QTest::newRow("the single below it") << std::nextafter(37.85f, 0.f) << "37.8" << 37.8f;
        // scoreText keeps the decimal point and drops a leading zero: "37.", ".5", and just "."
        // for a value rounding to zero.
        QTest::newRow("whole number") << 37.f << "37." << 37.f;
        QTest::newRow("carry into the units") << 99.96f << "100." << 100.f;
        QTest::newRow("below one") << 0.5f << ".5" << 0.5f;
        QTest::newRow("rounds to nothing") << 0.04f << "." << 0.f;
        QTest::newRow("negative half") << -35.75f << "-35.8" << -35.8f;
    }

    void roundingToOneDecimal()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QFETCH(float, rounded);
        QCOMPARE(scoreText(value), text);
        COMPARE_SINGLE(roundScore(value), rounded);
    }

    void cellText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        // Unlike scoreText, cell text shows zero as "-", whole numbers without a point and keeps
        // the leading zero of 0.001.
        QTest::newRow("zero") << 0.f << "-";
        QTest::newRow("38.5") << 38.5f << "38.5";
        QTest::newRow("7") << 7.f << "7";
        QTest::newRow("6.50") << 6.5f << "6.5";
        QTest::newRow("5.8 as single") << 5.8f << "5.8";
        QTest::newRow("registration number") << 4444.f << "4444";
        // 12345678 is exact as a single, yet the text is cut to seven significant digits.
        QTest::newRow("seven digits at most") << 12345678.f << "12345680";
        QTest::newRow("small") << 0.001f << "0.001";
        QTest::newRow("negative") << -6.5f << "-6.5";
    }

    void cellText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(abilityCellText(value), text);
    }

    void regNoMatchPairsEqualNumbersAndEmptyRows()
    {
        AbilityRows upper{};
        AbilityRows lower{};
        // Upper numbers 1 to 64 and lower numbers 101 to 164 never meet, so only the pairs set
        // below can match.
        for (int row = 1; row <= 64; ++row) {
            upper[size_t(row)][1] = float(row);
            lower[size_t(row)][1] = float(row + 100);
        }
        upper[2][1] = 4001;
        upper[5][1] = 4001;
        upper[9][1] = 0;
        lower[3][1] = 4001;
        lower[7][1] = 4001;
        lower[60][1] = 0;
        lower[61][1] = 0;
        using Pairs = std::vector<std::pair<int, int>>;
        // Each equal number pairs every upper row with every lower row, ordered by upper then
        // lower row; zero counts too, so empty upper row 9 pairs with both empty lower rows.
        QCOMPARE(regNoMatch(upper, lower), (Pairs{{2, 3}, {2, 7}, {5, 3}, {5, 7}, {9, 60}, {9, 61}}));
    }

    void takeAllFromCardCopiesEveryRowAndScoresIt()
    {
        Tables t;
        // Row 1 now holds racer 4001's lower row, the worked 37.9 case; the 9 after it is cleared,
        // and rows 4 to 64 copy empty rows and score 18.
        takeAllFromCard(t.upper, t.lower, 1);
        QCOMPARE(t.upper[3][1], 4003.f);
        COMPARE_SINGLE(t.upper[1][ability::CompositeScore], 37.9f);
        QCOMPARE(t.upper[1][ability::SpareValue], 0.f);
        for (int row = 4; row <= 64; ++row)
            COMPARE_SINGLE(t.upper[size_t(row)][ability::CompositeScore], 18.f);
    }

    void columnBoxWritesPairedRowsOnly()
    {
        Tables t;
        takeColumnFromCard(t.upper, t.lower, ability::VenueRate, 1);
        QCOMPARE(t.upper[1][ability::VenueRate], 3.f);   // racer 4003 from lower row 3
        QCOMPARE(t.upper[1][ability::CurrentRate], 1.f); // other columns stay
        // Row 1 now has rates 1, 1, 3, 1; the unrounded expression goes through roundScore so the
        // expectation matches bit for bit.
        COMPARE_SINGLE(t.upper[1][ability::CompositeScore], roundScore(float(((2.5 + 2.5) + 7.5) / 3 + 16 + 0.1 + 2)));
        QCOMPARE(t.upper[3][ability::VenueRate], 5.8f);
        // The racer missing below keeps everything, the old score included.
        QCOMPARE(t.upper[2][ability::VenueRate], 2.f);
        QCOMPARE(t.upper[2][ability::CompositeScore], 44.4f);
        // Empty upper rows pair with the empty lower rows and are scored.
        COMPARE_SINGLE(t.upper[10][ability::CompositeScore], 18.f);

        // A second pass with the same tables must change nothing.
        const AbilityRows once = t.upper;
        takeColumnFromCard(t.upper, t.lower, ability::VenueRate, 1);
        QVERIFY(t.upper == once);
    }

    void theHighestLowerRowOfAPairDecides()
    {
        Tables t;
        // Racer 4001 now fills lower rows 1 and 5 and upper rows 3 and 4; the test expects lower
        // row 5's boat rate 50 in both upper rows.
        setRow(t.lower, 5, {4001, 9, 9, 9, 50});
        setRow(t.upper, 4, {4001});
        takeColumnFromCard(t.upper, t.lower, ability::BoatRate, 1);
        QCOMPARE(t.upper[3][ability::BoatRate], 50.f);
        QCOMPARE(t.upper[4][ability::BoatRate], 50.f); // both upper rows of that racer are written
    }

    void boatRate35ThenBoatBoxPutsTheCardsRatesBack()
    {
        Tables t;
        // Format 2. Racer 4999, absent below, keeps boat rate 2; empty row 20 scores 21.5, the
        // value of the worked empty row with boat rate 35.
        setBoatRate35(t.upper, t.lower, 2);
        QCOMPARE(t.upper[1][ability::BoatRate], 35.f);
        QCOMPARE(t.upper[2][ability::BoatRate], 2.f);
        QCOMPARE(t.upper[20][ability::RegNo], 0.f);
        COMPARE_SINGLE(t.upper[20][ability::CompositeScore], 21.5f);
        // Copying the boat column back restores lower row 3's 30 for racer 4003 and returns empty
        // rows to 18.
        takeColumnFromCard(t.upper, t.lower, ability::BoatRate, 2);
        QCOMPARE(t.upper[1][ability::BoatRate], 30.f);
        COMPARE_SINGLE(t.upper[20][ability::CompositeScore], 18.f);
    }

    void currentIntoRecent_data()
    {
        QTest::addColumn<int>("rateFormat");
        QTest::addColumn<bool>("done");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3 refused") << 3 << false;
        QTest::newRow("4") << 4 << true;
    }

    void currentIntoRecent()
    {
        QFETCH(int, rateFormat);
        QFETCH(bool, done);
        Tables t;
        const AbilityRows before = t.upper;
        QCOMPARE(::currentIntoRecent(t.upper, t.lower, rateFormat), done);
        if (!done) {
            QVERIFY(t.upper == before);
            return;
        }
        QCOMPARE(t.upper[3][ability::RecentRate], 6.5f); // racer 4001's current rate
        QCOMPARE(t.upper[3][ability::CurrentRate], 3.f);
        // The expectation rescores a copy where only the recent rate changed, so the current rate
        // 3 still enters the formula.
        AbilityRows expected = before;
        expected[3][ability::RecentRate] = 6.5f;
        computeCompositeScore(expected, 3, rateFormat);
        COMPARE_SINGLE(t.upper[3][ability::CompositeScore], expected[3][ability::CompositeScore]);
    }

    void copyCardPlainScoresNothing()
    {
        Tables t;
        // Every score and the 9 after it read 0 afterwards, including rows that held 55.5 and the
        // like.
        copyCardPlain(t.upper, t.lower);
        QCOMPARE(t.upper[1][1], 4001.f);
        QCOMPARE(t.upper[1][ability::BoatRate], 38.5f);
        for (int row = 1; row <= 64; ++row) {
            QCOMPARE(t.upper[size_t(row)][ability::CompositeScore], 0.f);
            QCOMPARE(t.upper[size_t(row)][ability::SpareValue], 0.f);
        }
        // A later column box scores only the rows in a pair.
        t.lower[2][1] = 0;
        // Upper row 2 now has a number found in no lower row, and empty lower row 2 pairs only
        // with empty upper rows, so it stays unscored.
        t.upper[2][1] = 4777;
        takeColumnFromCard(t.upper, t.lower, ability::CurrentRate, 1);
        COMPARE_SINGLE(t.upper[1][ability::CompositeScore], 37.9f);
        QCOMPARE(t.upper[2][ability::CompositeScore], 0.f);
    }
};

QTEST_GUILESS_MAIN(CompositeScoreTest)
#include "composite_score_test.moc"
