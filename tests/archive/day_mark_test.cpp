/*
 * Tests the day mark, a small text file in a saved day folder that lists each day file by name,
 * size and SHA-256, and how checkDayMark judges a folder against it. Each case builds a Day in a
 * fresh TempRoot, writes a mark by hand with markLine and wholeMark, and compares the MarkCheck
 * result. The mark's exact format, the names it accepts, the kinds of entry allowed at its name,
 * and the size bound are covered in turn. The last cases go through saveDay and restoreDay to show
 * that a folder the mark does not cover is refused with the data root untouched.
 */
#include "archive/day_mark.h"
#include "archive/restore_day.h"
#include "archive/save_day.h"
#include "archive_support.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The day folder's files; the venue folder above it holds the same bytes under the same names,
// so that a mark naming a file outside the day folder would match if it were followed.
const QList<QPair<QString, QByteArray>> kFiles{
    {QStringLiteral("Ban.mdb"), "database bytes"},
    {QStringLiteral("Ban10.csv"), "4001,\"A\",52\r\n"},
    {QStringLiteral("Nouriyoku.Text"), QByteArray(448, '\x07')},
};
// Must match, byte for byte, the heading that dayMark writes, as the literal in
// markIsWrittenByteForByte shows; rows that change it expect a mismatch.
const QByteArray kHeading = "Corvaline day 1\r\n";

// Gives the fixed bytes of a day file, or empty bytes for any name not in kFiles.
QByteArray bytesOf(const QString& name)
{
    for (const auto& [n, bytes] : kFiles)
        if (n == name)
            return bytes;
    return {};
}

// One line of a mark as a save writes it, for a name and the bytes it stands for.
QByteArray markLine(const QByteArray& name, const QByteArray& bytes)
{
    // For example, "Ban.mdb" with "database bytes" gives "Ban.mdb\t14\t" followed by 64 lowercase
    // hex digits and "\r\n".
    return name + '\t' + QByteArray::number(bytes.size()) + '\t' +
           QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\r\n";
}
// A known day file's line, built from its bytes in kFiles; an unknown name yields the line for
// empty bytes.
QByteArray markLine(const QString& name)
{
    return markLine(name.toUtf8(), bytesOf(name));
}

// The mark of the whole day.
QByteArray wholeMark()
{
    // Lists the files in kFiles order; the "another order" row shows that the order of lines does
    // not matter to the check.
    return kHeading + markLine("Ban.mdb") + markLine("Ban10.csv") + markLine("Nouriyoku.Text");
}

// A data root with a venue folder and a day folder under it; the venue folder always holds all
// three files.
struct Day {
    TempRoot root;
    // Initialised after root because it is declared after it, so root.file already has a path to
    // work from.
    QString folder = root.file(QStringLiteral("venue/day"));
    explicit Day(const QStringList& present = kDayFiles)
    {
        for (const auto& [name, bytes] : kFiles) {
            if (present.contains(name))
                root.write("venue/day/" + name, bytes);
            // Written whatever present holds, so a mark line reaching up with "../" would find
            // matching bytes if the check followed it.
            root.write("venue/" + name, bytes);
        }
        // Makes sure the day folder exists even when present is empty and nothing was written into
        // it.
        QDir().mkpath(folder);
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    // Returns whether the write succeeded, so callers can QVERIFY it.
    bool writeMark(const QByteArray& mark) const { return root.write("venue/day/" + kDayMarkName, mark); }
};
} // namespace

class DayMarkTest : public QObject {
    Q_OBJECT
private slots:
    // The mark's bytes: a heading, then a name, the size and the SHA-256 in hex for each file.
    void markIsWrittenByteForByte()
    {
        // Lines come out in the order the pairs are given; empty bytes still get a line, with size
        // 0.
        QCOMPARE(dayMark({{QStringLiteral("Ban.mdb"), "abc"}, {QStringLiteral("Ban10.csv"), QByteArray()}}),
                 QByteArray("Corvaline day 1\r\n"
                            "Ban.mdb\t3\tba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n"
                            "Ban10.csv\t0\te3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\r\n"));
        // No files gives the heading alone, yet the "heading only" row shows that checkDayMark
        // refuses such a mark.
        QCOMPARE(dayMark({}), QByteArray("Corvaline day 1\r\n"));
    }

    void markIsChecked_data()
    {
        // The folder path is only known once the Day exists, so markIsChecked puts it in place of
        // this token.
        QTest::addColumn<QByteArray>("mark"); // "@DAY@" stands for the day folder's path
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<MarkCheck>("expected");
        const QStringList all = kDayFiles;
        const QByteArray whole = wholeMark();

        QTest::newRow("the whole day") << whole << all << MarkCheck::Matches;
        // Bare line feeds are accepted in place of CR LF.
        QTest::newRow("line feeds only") << QByteArray(whole).replace("\r\n", "\n") << all << MarkCheck::Matches;
        // Blank lines, both between file lines and at the end, are skipped.
        QTest::newRow("blank lines") << QByteArray(whole).replace("\r\nBan10", "\r\n\r\nBan10") + "\r\n\r\n"
                                     << all << MarkCheck::Matches;
        QTest::newRow("another order") << kHeading + markLine("Nouriyoku.Text") + markLine("Ban.mdb") +
                                              markLine("Ban10.csv")
                                       << all << MarkCheck::Matches;
        // A mark may name fewer than all the day files, as long as it names every one that is
        // present.
        QTest::newRow("names what the folder holds") << kHeading + markLine("Ban.mdb") + markLine("Nouriyoku.Text")
                                                     << QStringList{"Ban.mdb", "Nouriyoku.Text"} << MarkCheck::Matches;

        // Every day file in the folder must be in the mark.
        QTest::newRow("only Ban.mdb, Nouriyoku.Text there")
            << kHeading + markLine("Ban.mdb") << QStringList{"Ban.mdb", "Nouriyoku.Text"} << MarkCheck::Mismatch;
        // Ban10.csv is in the folder but not in the mark, so the mark does not cover the folder.
        QTest::newRow("no Ban10.csv, Ban10.csv there")
            << kHeading + markLine("Ban.mdb") + markLine("Nouriyoku.Text") << all << MarkCheck::Mismatch;
        // A file named in the mark must be there; the mark does not stand in for it.
        QTest::newRow("a named file missing")
            << whole << QStringList{"Ban.mdb", "Nouriyoku.Text"} << MarkCheck::Mismatch;

        // Only the day's own names, each once.
        QTest::newRow("parent folder") << kHeading + markLine("Ban.mdb") + markLine("Ban10.csv") +
                                              markLine("../Nouriyoku.Text", bytesOf("Nouriyoku.Text"))
                                       << QStringList{"Ban.mdb", "Ban10.csv"} << MarkCheck::Mismatch;
        // Same bytes and size, but the "./" prefix makes it a different name, so it is refused.
        QTest::newRow("into the folder") << kHeading + markLine("./Ban.mdb", bytesOf("Ban.mdb")) +
                                                markLine("Ban10.csv") + markLine("Nouriyoku.Text")
                                         << all << MarkCheck::Mismatch;
        // The absolute path points at the right file and is still refused.
        QTest::newRow("absolute path") << kHeading + markLine("@DAY@/Ban.mdb", bytesOf("Ban.mdb")) +
                                              markLine("Ban10.csv") + markLine("Nouriyoku.Text")
                                       << all << MarkCheck::Mismatch;
        // Touban.Text is not one of the names a mark may hold.
        QTest::newRow("another name") << whole + markLine("Touban.Text", "x") << all << MarkCheck::Mismatch;
        // Names are compared with case, so "ban.mdb" does not match "Ban.mdb".
        QTest::newRow("another case") << kHeading + markLine("ban.mdb", bytesOf("Ban.mdb")) + markLine("Ban10.csv") +
                                             markLine("Nouriyoku.Text")
                                      << all << MarkCheck::Mismatch;
        // A second line for Ban.mdb, even with correct values, is a mismatch.
        QTest::newRow("a name twice") << whole + markLine("Ban.mdb") << all << MarkCheck::Mismatch;
        // A line naming the mark itself is refused.
        QTest::newRow("the mark itself") << whole + markLine("Hozon.sum", "") << all << MarkCheck::Mismatch;

        // The form of the mark.
        QTest::newRow("heading only") << kHeading << QStringList() << MarkCheck::Mismatch;
        // An empty mark file counts as a mismatch, not as unmarked, because the file exists.
        QTest::newRow("empty") << QByteArray() << QStringList() << MarkCheck::Mismatch;
        // Only the heading's text changes; the file lines stay whole.
        QTest::newRow("another heading") << "Corvaline day 2\r\n" + whole.mid(kHeading.size()) << all
                                         << MarkCheck::Mismatch;
        QTest::newRow("no heading") << whole.mid(kHeading.size()) << all << MarkCheck::Mismatch;
        // A line with only a name and a size, and no hash, is refused.
        QTest::newRow("two fields") << kHeading + "Ban.mdb\t14\r\n" << QStringList{"Ban.mdb"} << MarkCheck::Mismatch;
        // Adds a fourth field "x" to every line, then takes it back off the heading, so only the
        // file lines carry it.
        QTest::newRow("four fields") << QByteArray(whole).replace("\r\n", "\tx\r\n").replace("day 1\tx", "day 1") << all
                                     << MarkCheck::Mismatch;
        // "database bytes" is 14 bytes, so this turns the size field of the Ban.mdb line into
        // "+14".
        QTest::newRow("size with a sign")
            << QByteArray(whole).replace("Ban.mdb\t14", "Ban.mdb\t+14") << all << MarkCheck::Mismatch;
        // "014" has the same value as 14, but the size must be written without padding.
        QTest::newRow("size with a leading zero")
            << QByteArray(whole).replace("Ban.mdb\t14", "Ban.mdb\t014") << all << MarkCheck::Mismatch;
        // Upper-cases the whole line, then puts the name back, so only the hex digits of the hash
        // are in capitals.
        QTest::newRow("hash in capitals") << kHeading + markLine("Ban.mdb").toUpper().replace("BAN.MDB", "Ban.mdb") +
                                                 markLine("Ban10.csv") + markLine("Nouriyoku.Text")
                                          << all << MarkCheck::Mismatch;

        // The files themselves.
        QTest::newRow("other bytes, same size")
            << kHeading + markLine("Ban.mdb", "database bytez") + markLine("Ban10.csv") + markLine("Nouriyoku.Text")
            << all << MarkCheck::Mismatch;
        // "database" is 8 bytes, so the size alone differs from the 14 bytes on disk.
        QTest::newRow("another size") << kHeading + markLine("Ban.mdb", "database") + markLine("Ban10.csv") +
                                             markLine("Nouriyoku.Text")
                                      << all << MarkCheck::Mismatch;

        // The bound: a mark padded with blank lines up to it is read; one byte more is not.
        QByteArray atBound = whole;
        // Appends exactly enough line feeds to make the mark kDayMarkMaxSize bytes long.
        atBound += QByteArray(kDayMarkMaxSize - atBound.size(), '\n');
        QTest::newRow("at the bound") << atBound << all << MarkCheck::Matches;
        QTest::newRow("a byte past the bound") << atBound + '\n' << all << MarkCheck::Mismatch;
        // 30 << 20 is 31457280 line feeds, far beyond the bound.
        QTest::newRow("30 MB of line breaks") << whole + QByteArray(30 << 20, '\n') << all << MarkCheck::Mismatch;
    }
    void markIsChecked()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QStringList, present);
        QFETCH(MarkCheck, expected);
        const Day day(present);
        // Replaces @DAY@ in this case's copy of the mark before writing it into the day folder.
        QVERIFY(day.writeMark(mark.replace("@DAY@", day.folder.toUtf8())));
        QCOMPARE(checkDayMark(day.folder), expected);
    }

    void folderWithoutMarkIsUnmarked_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::newRow("the whole day") << kDayFiles;
        QTest::newRow("part of a day") << QStringList{"Ban.mdb"};
        QTest::newRow("empty folder") << QStringList();
    }
    void folderWithoutMarkIsUnmarked()
    {
        QFETCH(QStringList, present);
        const Day day(present);
        QCOMPARE(checkDayMark(day.folder), MarkCheck::Unmarked);
        // An override for Ban.mdb does not change the result when no mark exists.
        QCOMPARE(checkDayMark(day.folder, {{QStringLiteral("Ban.mdb"), "x"}}), MarkCheck::Unmarked);
    }

    // What stands under the mark's name and is not a small regular file is refused unread: a
    // pipe would hold the read for ever, a large file would be read whole.
    void markThatIsNoSmallFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a good mark") << "link";
        QTest::newRow("broken link") << "broken link";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("30 MB, sparse") << "sparse";
    }
    void markThatIsNoSmallFileIsRefused()
    {
        QFETCH(QString, kind);
        const Day day;
        const QString mark = day.path(kDayMarkName);
        // A good mark stands in the venue folder, so a check that followed the link would see a
        // match.
        const QString elsewhere = day.root.file(QStringLiteral("venue/mark"));
        QVERIFY(day.root.write(QStringLiteral("venue/mark"), wholeMark()));
        if (kind == "link") {
            QVERIFY(QFile::link(elsewhere, mark));
        } else if (kind == "broken link") {
            QVERIFY(QFile::link(elsewhere + "-gone", mark));
        } else if (kind == "pipe") {
            // A FIFO with no writer; opening it for reading would block.
            QCOMPARE(mkfifo(QFile::encodeName(mark).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(mark));
        } else {
            QVERIFY(day.writeMark(wholeMark()));
            QFile f(mark);
            // Grows the mark to 30 MiB without writing data, making a sparse file over the bound.
            QVERIFY(f.resize(30 << 20));
        }
        // Mismatch, not Unmarked: the entry at the mark's name counts as a mark that is present
        // but bad.
        QCOMPARE(checkDayMark(day.folder), MarkCheck::Mismatch);
        // The same mark as a plain file matches: it is the kind of entry that is refused.
        QFile::remove(mark);
        QDir().rmdir(mark);
        QVERIFY(day.writeMark(wholeMark()));
        QCOMPARE(checkDayMark(day.folder), MarkCheck::Matches);
    }

    // A day file that is there in any form, also as a broken link, must be in the mark.
    void dayFileLinkNotInTheMarkIsAMismatch()
    {
        const Day day({"Ban.mdb", "Ban10.csv"});
        QVERIFY(day.writeMark(kHeading + markLine("Ban.mdb") + markLine("Ban10.csv")));
        QCOMPARE(checkDayMark(day.folder), MarkCheck::Matches);
        // A broken link named Nouriyoku.Text still counts as that day file being present.
        QVERIFY(QFile::link(day.root.file("venue/gone"), day.path("Nouriyoku.Text")));
        QCOMPARE(checkDayMark(day.folder), MarkCheck::Mismatch);
    }

    // The restore checks the copy of Ban.mdb it works on in place of the folder's file.
    void overridesStandForTheFolderFiles_data()
    {
        QTest::addColumn<QByteArray>("folderBytes");
        QTest::addColumn<QByteArray>("overrideBytes");
        QTest::addColumn<MarkCheck>("expected");
        QTest::newRow("the copy matches, the file does not")
            << QByteArray("changed") << bytesOf("Ban.mdb") << MarkCheck::Matches;
        QTest::newRow("the file matches, the copy does not")
            << bytesOf("Ban.mdb") << QByteArray("changed") << MarkCheck::Mismatch;
    }
    void overridesStandForTheFolderFiles()
    {
        QFETCH(QByteArray, folderBytes);
        QFETCH(QByteArray, overrideBytes);
        QFETCH(MarkCheck, expected);
        const Day day;
        QVERIFY(day.writeMark(wholeMark()));
        QVERIFY(day.root.write("venue/day/Ban.mdb", folderBytes));
        // The second argument gives Ban.mdb's bytes, and they are checked in place of the file in
        // the folder.
        QCOMPARE(checkDayMark(day.folder, {{QStringLiteral("Ban.mdb"), overrideBytes}}), expected);
    }

    // Through the restore: a saved day whose mark was cut down to Ban.mdb, and whose
    // Nouriyoku.Text is another day's, is refused with nothing changed; the whole mark restores.
    void restoreRefusesADayTheMarkDoesNotCover_data()
    {
        QTest::addColumn<bool>("cutDown");
        QTest::addColumn<RestoreOutcome>("outcome");
        QTest::newRow("mark of Ban.mdb only") << true << RestoreOutcome::NotOneDay;
        QTest::newRow("the whole mark as saved") << false << RestoreOutcome::Restored;
    }
    void restoreRefusesADayTheMarkDoesNotCover()
    {
        QFETCH(bool, cutDown);
        QFETCH(RestoreOutcome, outcome);
        TempRoot root;
        QVERIFY(root.installDatabase());
        // A row in the live database that the restore should bring back.
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3001, 'saved')"));
        QVERIFY(root.write("Nouriyoku.Text", QByteArray(448 * 20, 's')));
        QVERIFY(root.write("Ban10.csv", "saved csv"));
        QVERIFY(QDir().mkpath(root.file(kVenue)));
        const Paths paths(root.path());
        // Saves the live files into the day folder "one" under the venue, with the mark written
        // alongside them.
        QVERIFY(saveDay(paths, "01", "one").ok());
        const QString day = kVenue + "/one/";
        const QByteArray mark = root.read(day + kDayMarkName);
        const QByteArray savedAbility = root.read(day + "Nouriyoku.Text");
        if (cutDown) {
            // The first two lines: the heading and Ban.mdb.
            const qsizetype end = mark.indexOf('\n', mark.indexOf('\n') + 1) + 1;
            // Confirms that the first file line is Ban.mdb, so the cut-down mark covers only
            // Ban.mdb.
            QVERIFY(mark.mid(kHeading.size()).startsWith("Ban.mdb\t"));
            QVERIFY(root.write(day + kDayMarkName, mark.left(end)));
            // Same size as the saved file but different bytes; it is also no longer in the mark.
            QVERIFY(root.write(day + "Nouriyoku.Text", QByteArray(448 * 20, 'o')));
        }
        // Changes the live files after the save, so that a restore shows up in them.
        QVERIFY(execSql(root.file("Ban.mdb"), "UPDATE Sensyu SET Namae = 'today'"));
        QVERIFY(root.write("Nouriyoku.Text", "today"));
        const QHash<QString, QByteArray> before = rootFiles(root);
        QCOMPARE(restoreDay(paths, root.file(day)), outcome);
        if (cutDown) {
            // On refusal, every file in the data root is byte for byte as before.
            QCOMPARE(rootFiles(root), before);
        } else {
            // The whole mark lets the saved row and the saved ability file come back.
            QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"3001|saved"});
            QCOMPARE(root.read("Nouriyoku.Text"), savedAbility);
        }
    }
};

// QTEST_MAIN runs the test with a QApplication.
QTEST_MAIN(DayMarkTest)
#include "day_mark_test.moc"
