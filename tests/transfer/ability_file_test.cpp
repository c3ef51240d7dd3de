/*
 * Tests for reading and writing the ability file: 448 records of 20 bytes each (64 rows by 7
 * columns, 8960 bytes), every record a little-endian float value followed by 16 bytes that a write
 * keeps as they were. A read fills the row and column buffer and zeroes whatever the file lacks. A
 * write replaces only the values, keeping padding and any bytes past 8960, and lengthens a short
 * file with zeros. Folders, pipes and devices in the file's place are refused with the result and
 * reason checked. The boat column update and the card table are both filled from Sensyu by record
 * position.
 */
#include "db/record_set.h"
#include "support/test_support.h"
#include "transfer/ability_file.h"
#include "transfer/card_table.h"
#include "transfer_fixture.h"

#include <QtTest>

#include <random>

namespace {

// A file image of arbitrary bytes, values and padding alike.
QByteArray noiseBytes(int size, unsigned seed)
{
    // A fixed seed makes the same image on every run; each test passes its own seed, so their
    // paddings differ.
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(gen() & 0xFF);
    return bytes;
}

} // namespace

class AbilityFileTest : public QObject {
    Q_OBJECT
private slots:
    // No file exists yet, so the write makes 448 records of 20 bytes. Row r, column c is record
    // (r-1)*7+(c-1): row 2 column 1 is record 7 at byte 140, and row 64 column 7 is record 447 at
    // byte 8940.
    void sendCreatesTheFileOf448Records()
    {
        TempRoot root;
        const QString path = root.file("Nouriyoku.Text");
        AbilityRows table{};
        table[1][1] = 4321;
        table[1][2] = 6.5f;
        table[1][5] = 38.5f;
        table[2][1] = 4444;
        table[64][7] = 1;
        QCOMPARE(writeAbilityFile(path, table), AbilityFileResult::Done);
        const QByteArray file = readFileBytes(path);
        QCOMPARE(file.size(), 8960);
        QCOMPARE(file.mid(140, 4), singleBytes(4444));
        // 6.5f has the bits 0x40D00000 and 38.5f has 0x421A0000; both are stored low byte first.
        QCOMPARE(valueAt(file, 1, 2), QByteArray::fromHex("0000D040"));
        QCOMPARE(valueAt(file, 1, 5), QByteArray::fromHex("00001A42"));
        QCOMPARE(file.mid(447 * 20, 4), singleBytes(1));
        // Everything else, padding included, is zero in a new file.
        QCOMPARE(file, abilityFileWith({{1, 1, 4321.f}, {1, 2, 6.5f}, {1, 5, 38.5f}, {2, 1, 4444.f}, {64, 7, 1.f}}));
    }

    // Every value goes through the buffer as a float and must come back as the same four bytes.
    // The padding of noise must survive untouched as well.
    void readThenSendLeavesEveryByteAsItWas()
    {
        TempRoot root;
        const QByteArray original = noiseBytes(8960, 7);
        QVERIFY(root.write("Nouriyoku.Text", original));
        AbilityRows buffer{};
        QCOMPARE(readAbilityFile(root.file("Nouriyoku.Text"), buffer), AbilityFileResult::Done);
        // Byte 140 is row 2, column 1, read as a little-endian float.
        QCOMPARE(buffer[2][1], qFromLittleEndian<float>(original.constData() + 140));
        QCOMPARE(writeAbilityFile(root.file("Nouriyoku.Text"), buffer), AbilityFileResult::Done);
        QCOMPARE(root.read("Nouriyoku.Text"), original);
    }

    // The 333 bytes after the last record are a tail the write must keep. Each record's value
    // becomes the table's value (all zero but row 3, column 4), while its 16 padding bytes stay as
    // they were.
    void sendOverwritesValuesAndKeepsPaddingAndTail()
    {
        TempRoot root;
        const QByteArray original = noiseBytes(8960 + 333, 11);
        QVERIFY(root.write("Nouriyoku.Text", original));
        AbilityRows table{};
        table[3][4] = 45;
        QCOMPARE(writeAbilityFile(root.file("Nouriyoku.Text"), table), AbilityFileResult::Done);
        const QByteArray file = root.read("Nouriyoku.Text");
        QCOMPARE(file.size(), original.size());
        QCOMPARE(file.mid(8960), original.mid(8960));
        for (int record = 0; record < 448; ++record) {
            // For example, record 17 gives row 17/7+1 = 3 and column 17%7+1 = 4, the one cell set
            // to 45.
            const int row = record / 7 + 1;
            const int column = record % 7 + 1;
            QCOMPARE(file.mid(record * 20, 4), singleBytes(row == 3 && column == 4 ? 45.f : 0.f));
            QCOMPARE(file.mid(record * 20 + 4, 16), original.mid(record * 20 + 4, 16));
        }
    }

    // 60 bytes is three whole records. At 8942, the last record's value has only 2 of its 4 bytes.
    // At 8940, the 448th record is missing entirely.
    void shortFileReadsZeroBeyondItsEnd_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("three records") << 60;
        QTest::newRow("last value cut short") << 8942;
        QTest::newRow("one record missing") << 8940;
    }

    void shortFileReadsZeroBeyondItsEnd()
    {
        QFETCH(int, size);
        TempRoot root;
        QByteArray bytes(size, '\0');
        // Every record whose four value bytes lie inside the file gets its number plus one; a
        // 60-byte file holds 1, 2 and 3.
        for (int record = 0; record * 20 + 4 <= size; ++record)
            bytes.replace(record * 20, 4, singleBytes(float(record + 1)));
        QVERIFY(root.write("Nouriyoku.Text", bytes));
        AbilityRows buffer{};
        buffer[64][7] = 99; // an earlier read's value must not survive
        QCOMPARE(readAbilityFile(root.file("Nouriyoku.Text"), buffer), AbilityFileResult::Done);
        for (int record = 0; record < 448; ++record) {
            // A value counts only when all four of its bytes are present. At 8942, record 447
            // starts at 8940 and needs bytes up to 8944, so it reads as 0.
            const float expected = record * 20 + 4 <= size ? float(record + 1) : 0.f;
            QCOMPARE(buffer[size_t(record / 7 + 1)][size_t(record % 7 + 1)], expected);
        }
        QCOMPARE(root.read("Nouriyoku.Text").size(), size); // reading never lengthens or cuts
    }

    // A read of a file that is not there creates it with no bytes and clears the buffer, including
    // a value left from before.
    void readCreatesAMissingFileEmpty()
    {
        TempRoot root;
        AbilityRows buffer{};
        buffer[1][1] = 5;
        QCOMPARE(readAbilityFile(root.file("Nouriyoku.Text"), buffer), AbilityFileResult::Done);
        QVERIFY(root.exists("Nouriyoku.Text"));
        QCOMPARE(root.read("Nouriyoku.Text").size(), 0);
        QCOMPARE(buffer[1][1], 0.f);
    }

    // In 50 bytes, record 0 is whole, and record 2 has its value at 40..43 and 6 of its padding
    // bytes at 44..49. The write replaces both values and keeps those padding bytes. Every byte
    // added past 50 is zero, record 2's missing padding included.
    void sendLengthensAShortFileAndKeepsItsPadding()
    {
        TempRoot root;
        const QByteArray original = noiseBytes(50, 3);
        QVERIFY(root.write("Nouriyoku.Text", original));
        AbilityRows table{};
        table[1][1] = 4444;
        QCOMPARE(writeAbilityFile(root.file("Nouriyoku.Text"), table), AbilityFileResult::Done);
        const QByteArray file = root.read("Nouriyoku.Text");
        QCOMPARE(file.size(), 8960);
        QCOMPARE(file.mid(4, 16), original.mid(4, 16));
        QCOMPARE(file.mid(44, 6), original.mid(44, 6));
        QCOMPARE(file.mid(0, 4), singleBytes(4444));
        QCOMPARE(file.mid(40, 4), singleBytes(0));
        QCOMPARE(file.mid(50), QByteArray(8960 - 50, '\0'));
    }

    // A read refused this way still clears the buffer, and the write neither writes nor removes
    // the folder.
    void aFolderInThePlaceOfTheFileIsReported()
    {
        TempRoot root;
        QVERIFY(QDir().mkpath(root.file("Nouriyoku.Text")));
        AbilityRows buffer{};
        buffer[5][5] = 38.5f;
        QCOMPARE(readAbilityFile(root.file("Nouriyoku.Text"), buffer), AbilityFileResult::NotRead);
        QCOMPARE(buffer[5][5], 0.f);
        AbilityRows table{};
        table[1][1] = 4444;
        QCOMPARE(writeAbilityFile(root.file("Nouriyoku.Text"), table), AbilityFileResult::NotWritten);
        QVERIFY(QFileInfo(root.file("Nouriyoku.Text")).isDir());
    }

    // A read that fails says why, for the notice; a read that succeeds leaves the reason alone.
    void aFailedReadSaysWhy_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("reason");
        QTest::newRow("a folder in its place") << "folder" << int(FailureReason::Other);
        QTest::newRow("its folder missing") << "no folder" << int(FailureReason::Missing);
        QTest::newRow("a plain file") << "file" << int(FailureReason::DiskFull);
    }
    void aFailedReadSaysWhy()
    {
        QFETCH(QString, place);
        QFETCH(int, reason);
        TempRoot root;
        QString path = root.file("Nouriyoku.Text");
        if (place == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (place == QStringLiteral("no folder"))
            path = root.file("gone/Nouriyoku.Text");
        else
            QVERIFY(root.write("Nouriyoku.Text", abilityFileWith({{1, 1, 4001}})));
        AbilityRows buffer{};
        // DiskFull is the expected reason for the plain-file row, so that row checks the reason
        // was left alone. The other rows must overwrite it.
        FailureReason said = FailureReason::DiskFull; // stays where the read succeeds
        QCOMPARE(readAbilityFile(path, buffer, &said),
                 place == QStringLiteral("file") ? AbilityFileResult::Done : AbilityFileResult::NotRead);
        QCOMPARE(int(said), reason);
    }

    // A pipe in the file's place, or a link to one, is not read: the read would wait for a writer
    // or never end. A link to a plain file is followed and read.
    void onlyAPlainFileIsRead_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<bool>("link");
        QTest::newRow("pipe") << true << false;
        QTest::newRow("link to a pipe") << true << true;
        QTest::newRow("link to a plain file") << false << true;
    }
    void onlyAPlainFileIsRead()
    {
        QFETCH(bool, pipe);
        QFETCH(bool, link);
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(addRacer(root.file("Ban.mdb"), 4001, "38.5"));
        const QByteArray bytes = abilityFileWith({{1, 1, 4001}, {1, 5, 30}});
        const QString path = root.file("Nouriyoku.Text");
        const QString target = link ? root.file("target") : path;
        // The pipe is created at the target, which is the file's own path unless the row puts a
        // link there.
        std::unique_ptr<FilledPipe> filled;
        if (pipe) {
            filled = std::make_unique<FilledPipe>(target, bytes);
            QVERIFY(filled->ready());
        } else {
            QVERIFY(root.write("target", bytes));
        }
        if (link)
            QVERIFY(QFile::link(target, path));
        AbilityRows buffer{};
        // A value of 77 shows that a refused read also clears the buffer.
        buffer[1][5] = 77;
        RecordSet racers;
        QVERIFY(racers.open(root.file("Ban.mdb")));
        if (!pipe) {
            QCOMPARE(readAbilityFile(path, buffer), AbilityFileResult::Done);
            QCOMPARE(buffer[1][1], 4001.f);
            // With a plain file, the one racer's boat figure 38.5 lands in row 1, column 5.
            QCOMPARE(updateBoatInFile(path, racers, buffer), AbilityFileResult::Done);
            QCOMPARE(valueAt(readFileBytes(path), 1, 5), singleBytes(38.5f));
            return;
        }
        QCOMPARE(readAbilityFile(path, buffer), AbilityFileResult::NotRead);
        QCOMPARE(buffer[1][1], 0.f);
        QCOMPARE(buffer[1][5], 0.f);
        QCOMPARE(updateBoatInFile(path, racers, buffer), AbilityFileResult::NotRead);
        AbilityRows table{};
        table[1][1] = 4444;
        QCOMPARE(writeAbilityFile(path, table), AbilityFileResult::NotWritten);
        // The pipe still yields all it was filled with, so no call read from it or wrote into it.
        QCOMPARE(filled->drain(), filled->contents()); // nothing was taken out of the pipe or put into it
        QCOMPARE(QFileInfo(path).isSymLink(), link);
    }

    // On Linux, /dev/full accepts opens but fails every write for want of space. A link to it
    // makes the records impossible to store.
    void aDeviceThatCannotHoldTheRecordsIsReported()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        TempRoot root;
        QVERIFY(QFile::link("/dev/full", root.file("Nouriyoku.Text")));
        AbilityRows table{};
        table[1][1] = 4444;
        QCOMPARE(writeAbilityFile(root.file("Nouriyoku.Text"), table), AbilityFileResult::NotWritten);
    }

    // Boat rates go to the rows by position, whatever racer the file's row holds.
    void updateBoatRewritesOnlyTheBoatColumnByPosition()
    {
        // For racer i (0 to 59), Touban is 5000-i and Boat is 10+i*0.5. The expected file pairs
        // row r with the r-th racer added, not with any Touban.
        TempRoot root;
        QVERIFY(root.installDatabase());
        const QString db = root.file("Ban.mdb");
        // Sensyu in another order than the file: descending registration numbers.
        for (int i = 0; i < 60; ++i)
            QVERIFY(addRacer(db, 5000 - i, QString::number(10 + i * 0.5)));
        const QByteArray original = noiseBytes(8960 + 40, 5);
        QVERIFY(root.write("Nouriyoku.Text", original));
        RecordSet racers;
        QVERIFY(racers.open(db));
        // Leaving the cursor on the last record checks that the update starts from the first
        // record itself.
        racers.moveLast(); // the update starts from the first record itself
        AbilityRows buffer{};
        QCOMPARE(updateBoatInFile(root.file("Nouriyoku.Text"), racers, buffer), AbilityFileResult::Done);
        const QByteArray file = root.read("Nouriyoku.Text");
        // Only column 5 of rows 1 to 60 changes. Rows 61 to 64, all padding and the 40-byte tail
        // must stay as in original.
        QByteArray expected = original;
        for (int row = 1; row <= 60; ++row)
            expected.replace(offsetOf(row, 5), 4, singleBytes(float(10 + (row - 1) * 0.5)));
        QCOMPARE(file, expected);
        // Row 58 is racer i = 57: 10 + 57*0.5 = 38.5.
        QCOMPARE(valueAt(file, 58, 5), QByteArray::fromHex("00001A42")); // 38.5
    }

    // Row 2's racer has no Boat and row 4 has no racer at all, so both keep the 77 written before
    // the update.
    void updateBoatKeepsTheFileValueWhereBoatHasNone()
    {
        TempRoot root;
        QVERIFY(root.installDatabase());
        const QString db = root.file("Ban.mdb");
        QVERIFY(addRacer(db, 4001, "38.5"));
        QVERIFY(addRacer(db, 4002, "NULL"));
        QVERIFY(addRacer(db, 4003, "40"));
        AbilityRows table{};
        for (int row = 1; row <= 64; ++row)
            table[size_t(row)][5] = 77;
        QCOMPARE(writeAbilityFile(root.file("Nouriyoku.Text"), table), AbilityFileResult::Done);
        RecordSet racers;
        QVERIFY(racers.open(db));
        AbilityRows buffer{};
        QCOMPARE(updateBoatInFile(root.file("Nouriyoku.Text"), racers, buffer), AbilityFileResult::Done);
        const QByteArray file = root.read("Nouriyoku.Text");
        QCOMPARE(valueAt(file, 1, 5), singleBytes(38.5f));
        QCOMPARE(valueAt(file, 2, 5), singleBytes(77));
        QCOMPARE(valueAt(file, 3, 5), singleBytes(40));
        QCOMPARE(valueAt(file, 4, 5), singleBytes(77));
    }

    // With no racers, nothing is replaced, and the file written back must equal what was read.
    void updateBoatWithAnEmptyTableWritesTheFileBackUnchanged()
    {
        TempRoot root;
        QVERIFY(root.installDatabase());
        const QByteArray original = noiseBytes(8960, 9);
        QVERIFY(root.write("Nouriyoku.Text", original));
        RecordSet racers;
        QVERIFY(racers.open(root.file("Ban.mdb")));
        AbilityRows buffer{};
        QCOMPARE(updateBoatInFile(root.file("Nouriyoku.Text"), racers, buffer), AbilityFileResult::Done);
        QCOMPARE(root.read("Nouriyoku.Text"), original);
    }

    // The update writes only after a read succeeds, so the folder stays a folder.
    void updateBoatWritesNothingWhenTheFileCannotBeRead()
    {
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(addRacer(root.file("Ban.mdb"), 4001, "38.5"));
        QVERIFY(QDir().mkpath(root.file("Nouriyoku.Text")));
        RecordSet racers;
        QVERIFY(racers.open(root.file("Ban.mdb")));
        AbilityRows buffer{};
        QCOMPARE(updateBoatInFile(root.file("Nouriyoku.Text"), racers, buffer), AbilityFileResult::NotRead);
        QVERIFY(QFileInfo(root.file("Nouriyoku.Text")).isDir());
    }

    // Column 1 is Touban and column 5 is Boat. Format 1 takes Gen, Kin and Touti. Each later
    // format takes one more of their P counterparts, from the right: ToutiP, then KinP, then GenP.
    void cardTableTakesTheRateFormatsFields_data()
    {
        QTest::addColumn<int>("rateFormat");
        QTest::addColumn<QList<float>>("expected");
        // Gen 6.5, GenP 41, Kin 7, KinP 42, Touti 5.8, ToutiP 43, Boat 38.5
        QTest::newRow("1") << 1 << QList<float>{4001, 6.5f, 7, 5.8f, 38.5f};
        QTest::newRow("2") << 2 << QList<float>{4001, 6.5f, 7, 43, 38.5f};
        QTest::newRow("3") << 3 << QList<float>{4001, 6.5f, 42, 43, 38.5f};
        QTest::newRow("4") << 4 << QList<float>{4001, 41, 42, 43, 38.5f};
    }

    void cardTableTakesTheRateFormatsFields()
    {
        QFETCH(int, rateFormat);
        QFETCH(QList<float>, expected);
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(addRacer(root.file("Ban.mdb"), 4001, "38.5"));
        RecordSet racers;
        QVERIFY(racers.open(root.file("Ban.mdb")));
        AbilityRows card{};
        // The 12 checks that the build touches only columns 1 to 5.
        card[1][6] = 12; // columns 6 and 7 are never written
        buildCardTable(racers, rateFormat, card);
        for (int column = 1; column <= 5; ++column)
            QCOMPARE(card[1][size_t(column)], expected[column - 1]);
        QCOMPARE(card[1][6], 12.f);
        // Row 2 has no racer, so its Touban column is cleared to 0.
        QCOMPARE(card[2][1], 0.f);
    }

    // Of 70 racers, only the first 64 fill rows; racer i has Boat i, so row 64, column 5 holds 64.
    void cardTableTakesTheFirst64RecordsAndClearsTheRest()
    {
        TempRoot root;
        QVERIFY(root.installDatabase());
        const QString db = root.file("Ban.mdb");
        for (int i = 1; i <= 70; ++i)
            QVERIFY(addRacer(db, 3000 + i, QString::number(i)));
        RecordSet racers;
        QVERIFY(racers.open(db));
        AbilityRows card{};
        buildCardTable(racers, 1, card);
        QCOMPARE(card[1][1], 3001.f);
        QCOMPARE(card[64][1], 3064.f);
        QCOMPARE(card[64][5], 64.f);
        // The build leaves the record set at position 0.
        QCOMPARE(racers.position(), 0);

        // A later build from a smaller table with a value missing leaves nothing of the first.
        QVERIFY(
            execSql(db, "DELETE FROM Sensyu WHERE Touban > 3050; UPDATE Sensyu SET Kin = NULL WHERE Touban = 3002"));
        // Now 50 racers remain. The second build must zero rows 51 to 64, and row 2's Kin (column
        // 3 in format 1), while its Gen stays 6.5.
        buildCardTable(racers, 1, card);
        QCOMPARE(card[50][1], 3050.f);
        QCOMPARE(card[51][1], 0.f);
        QCOMPARE(card[64][5], 0.f);
        QCOMPARE(card[2][3], 0.f);
        QCOMPARE(card[2][2], 6.5f);
    }
};

// Nothing here needs widgets, so a GUI-less test main suffices.
QTEST_GUILESS_MAIN(AbilityFileTest)
#include "ability_file_test.moc"
