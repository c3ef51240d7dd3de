/*
 * Checks the racers CSV export: buildCsvLine turns one row into a line of eleven cells,
 * buildCsvText joins rows into text, and writeCsvFile stores that text in code page 932 and
 * reports Written, Unencodable or Failed. The data-driven cases pin the quoting, padding and
 * trimming of one line, then the exact bytes of a whole file. The remaining cases cover characters
 * only code page 932 has, names it cannot hold, and a folder that does not exist. Each case writes
 * Ban10.csv inside the TempRoot member.
 */
#include "racers/csv_file.h"
#include "common/cp932.h"
#include "support/test_support.h"

#include <QtTest>

class CsvFileTest : public QObject {
    Q_OBJECT
    TempRoot root;

private slots:
    void lineOfOneRow_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("line");
        // Only the second cell is quoted; the others go bare, and a CRLF follows the eleventh
        // cell.
        QTest::newRow("plain") << QStringList{"3497", "後藤　浩", "52", "5.11", "35.7", "0", "0", "5.75", "50", "38", "22.8"}
                               << QString("3497,\"後藤　浩\",52,5.11,35.7,0,0,5.75,50,38,22.8\r\n");
        QTest::newRow("comma in the name") << QStringList{"1", "山,田", "", "", "", "", "", "", "", "", ""}
                                           << QString("1,\"山,田\",,,,,,,,,\r\n");
        // A quote inside the name is not doubled, and the three given cells are padded out to
        // eleven with empty ones.
        QTest::newRow("quote in the name") << QStringList{"2", "A\"B", "5"} << QString("2,\"A\"B\",5,,,,,,,,\r\n");
        // An empty name is still written as a pair of quotes, unlike the empty cells after it.
        QTest::newRow("empty name") << QStringList{"3", ""} << QString("3,\"\",,,,,,,,,\r\n");
        QTest::newRow("blanks at the ends go, inner blanks and ideographic spaces stay")
            << QStringList{"  12 ", " 原 田　", " 6.5", "", "", "", "", "", "", "", "7 "}
            << QString("12,\"原 田　\",6.5,,,,,,,,7\r\n");
    }
    void lineOfOneRow()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, line);
        QCOMPARE(buildCsvLine(cells), line);
    }

    void fileBytes_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QByteArray>("bytes");
        // The text always ends with one extra CRLF, so a table with no rows still gives a file of
        // two bytes.
        QTest::newRow("empty table") << QList<QStringList>{} << QByteArray("\r\n");
        QTest::newRow("one row") << QList<QStringList>{{"4402", "乙藤智史", "55", "6.01", "38.7"}}
                                 << (cp932Bytes("4402,\"乙藤智史\",55,6.01,38.7,,,,,,\r\n\r\n"));
        QTest::newRow("two rows") << QList<QStringList>{{"1"}, {"2", "髙橋①"}}
                                  << (cp932Bytes("1,\"\",,,,,,,,,\r\n2,\"髙橋①\",,,,,,,,,\r\n\r\n"));
    }
    void fileBytes()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QByteArray, bytes);
        const QString path = root.file("Ban10.csv");
        QCOMPARE(writeCsvFile(path, buildCsvText(rows)), WriteResult::Written);
        QCOMPARE(readFileBytes(path), bytes);
    }

    void microsoftCharactersAreWrittenInCodePage932()
    {
        const QString path = root.file("Ban10.csv");
        QCOMPARE(writeCsvFile(path, buildCsvText({{"1", "髙①"}})), WriteResult::Written);
        // The expected bytes are spelled out raw rather than built with cp932Bytes, so this check
        // does not rest on Cp932::encode.
        QCOMPARE(readFileBytes(path), QByteArray("1,\"\xFB\xFC\x87\x40\",,,,,,,,,\r\n\r\n"));
    }

    void aNameCodePage932CannotHoldWritesNothing()
    {
        const QString path = root.file("Ban10.csv");
        // A file already in place must survive a refused write untouched.
        QVERIFY(root.write("Ban10.csv", "old"));
        const QList<QStringList> rows{{"1", "山田"}, {"2", "Ünal😀"}, {"3", "€"}};
        // The index is zero-based: the second row is the first one code page 932 cannot hold, and
        // only that first row is reported.
        QCOMPARE(firstUnencodableCsvRow(rows), 1);
        QCOMPARE(writeCsvFile(path, buildCsvText(rows)), WriteResult::Unencodable);
        QCOMPARE(root.read("Ban10.csv"), QByteArray("old"));
        // -1 means every row can be encoded.
        QCOMPARE(firstUnencodableCsvRow({{"1", "山田"}}), -1);
    }

    void aFolderThatCannotBeWrittenFails()
    {
        QCOMPARE(writeCsvFile(root.file("no/such/folder/Ban10.csv"), buildCsvText({{"1"}})), WriteResult::Failed);
    }

private:
    static QByteArray cp932Bytes(const char* utf8);
};

QByteArray CsvFileTest::cp932Bytes(const char* utf8)
{
    // A string that cannot be encoded yields a placeholder, so the byte comparison fails instead
    // of the helper.
    return Cp932::encode(QString::fromUtf8(utf8)).value_or(QByteArray("<unencodable>"));
}

QTEST_GUILESS_MAIN(CsvFileTest)
#include "csv_file_test.moc"
