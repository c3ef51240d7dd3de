/*
 * Tests the shared helpers with Qt Test: reading a number from the start of a text, CP932 encoding
 * and decoding, splitting delimited text, reading, writing, copying, replacing and renaming files
 * in a temporary folder, and the venue table. Data-driven slots pair a `_data` method, which adds
 * named rows of columns, with a test method that fetches each row by column name, so Qt runs the
 * test once per row. Each file test makes its own TempRoot, so every row starts from its own
 * folder.
 */
#include "common/cp932.h"
#include "common/file_ops.h"
#include "common/leading_number.h"
#include "common/text_file.h"
#include "common/venue_table.h"
#include "support/test_support.h"

#include <QtTest>

#include <sys/stat.h>

// QTEST_GUILESS_MAIN below runs each private slot as one test case, in the order declared.
class CommonTest : public QObject {
    Q_OBJECT
private slots:
    // The rows trace the parse: blanks anywhere are skipped ("1 2 3" gives 123), the number stops
    // at the first character that cannot continue it (a slash, a second point), an exponent letter
    // with no digits after it is dropped ("12E" gives 12), and a text with no leading number gives
    // 0.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "6.45" << 6.45;
        QTest::newRow("blanks around") << "  52 " << 52.0;
        QTest::newRow("blanks inside") << "1 2 3" << 123.0;
        QTest::newRow("stops at a slash") << "1/2" << 1.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("negative") << "-3.5" << -3.5;
        QTest::newRow("exponent") << "1E3" << 1000.0;
        QTest::newRow("exponent without digits") << "12E" << 12.0;
        // Only ASCII digits count, so full-width digits give 0, as if no number were there.
        QTest::newRow("full width digits are no number") << QStringLiteral("１２") << 0.0;
        QTest::newRow("touching fields") << "51100.00" << 51100.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        // The leading :: picks the global helper, not this slot of the same name; QCOMPARE
        // compares doubles fuzzily, so a parsed 6.45 need not match bit for bit.
        QCOMPARE(::leadingNumber(text), number);
    }

    // Each row is checked both ways: the text must encode to exactly these bytes, and the bytes
    // must decode back to the same text.
    void cp932HoldsMicrosoftExtensions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("髙") << QStringLiteral("髙") << QByteArray("\xFB\xFC");
        QTest::newRow("①") << QStringLiteral("①") << QByteArray("\x87\x40");
        QTest::newRow("～") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
        QTest::newRow("－") << QStringLiteral("\uFF0D") << QByteArray("\x81\x7C");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QByteArray("\x81\x40");
        QTest::newRow("ascii") << QStringLiteral("1234,\"A\"\r\n") << QByteArray("1234,\"A\"\r\n");
    }
    void cp932HoldsMicrosoftExtensions()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // encode returns an optional; an empty one becomes a marker text, so a failed row prints
        // something instead of dereferencing an empty optional.
        QCOMPARE(Cp932::encode(text).value_or(QByteArray("<none>")), bytes);
        QCOMPARE(Cp932::decode(bytes), text);
    }

    void cp932RefusesWhatItCannotHold()
    {
        // A character outside the code page makes encode return no value at all, so the caller
        // never gets a partial byte string.
        QVERIFY(!Cp932::encode(QStringLiteral("a😀b")).has_value());
        QVERIFY(!Cp932::encode(QStringLiteral("Ä")).has_value());
    }

    void cp932ReplacesBadBytes()
    {
        // An undefined lead/trail pair and a trailing half character each become U+FFFD.
        QCOMPARE(Cp932::decode(QByteArray("A\x85\x40"
                                          "B")),
                 QStringLiteral("A\uFFFDB"));
        QCOMPARE(Cp932::decode(QByteArray("AB\x88")), QStringLiteral("AB\uFFFD"));
        // The array is built with an explicit length of 2 because the constructor from a C string
        // alone would stop at the NUL; the NUL must decode to U+0000, not be dropped or replaced.
        QCOMPARE(Cp932::decode(QByteArray("\x00\x41", 2)), QString(QChar(0)) + u'A');
    }

    // Items end at a comma or a line end (CR LF or a lone LF). Blanks are skipped only at the
    // start of an item, not at its end ("   x y " gives "x y "). An empty line gives an empty
    // item, a last item without a line end is still given, and empty text gives no items. Only the
    // ASCII blank is skipped; the ideographic space stays.
    void delimitedItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("lines") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("leading blanks skipped") << "   x y \r\n" << QStringList{"x y "};
        QTest::newRow("comma splits") << "a,b c\r\n" << QStringList{"a", "b c"};
        QTest::newRow("blank after comma skipped") << "a, b\r\n" << QStringList{"a", "b"};
        QTest::newRow("lone line feeds") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("empty line") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("no line end") << "abc" << QStringList{"abc"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("ideographic space is kept")
            << QStringLiteral("\u3000a") << QStringList{QStringLiteral("\u3000a")};
    }
    void delimitedItems()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(splitDelimitedItems(text), items);
    }

    // A good write stores the encoded bytes, a text that cannot be encoded returns Unencodable and
    // leaves the earlier file byte for byte, and a path into a folder that does not exist returns
    // Failed.
    void writeCp932FileIsStrictAndWhole()
    {
        TempRoot root;
        const QString path = root.file("out.csv");
        QCOMPARE(writeCp932File(path, QStringLiteral("峰\r\n")), WriteResult::Written);
        QCOMPARE(readFileBytes(path), QByteArray("\x95\xF4\r\n"));
        QCOMPARE(writeCp932File(path, QStringLiteral("😀\r\n")), WriteResult::Unencodable);
        QCOMPARE(readFileBytes(path), QByteArray("\x95\xF4\r\n")); // the old file stays whole
        // The parent folders do not exist here, which gives Failed rather than Unencodable.
        QCOMPARE(writeCp932File(root.file("missing/dir/out.csv"), "x"), WriteResult::Failed);
    }

    void copyReplacesOnlyWhenItSucceeds()
    {
        TempRoot root;
        // 3 << 20 is 3,145,728 bytes, so the copy moves a file of several megabytes over a
        // three-byte one.
        QVERIFY(root.write("a.bin", QByteArray(3 << 20, 'a')));
        QVERIFY(root.write("b.bin", "old"));
        QVERIFY(copyFileReplacing(root.file("a.bin"), root.file("b.bin")));
        QCOMPARE(root.read("b.bin"), QByteArray(3 << 20, 'a'));
        QVERIFY(root.write("c.bin", "keep"));
        // A copy from a missing source returns false, and the existing target keeps its content,
        // as the next line checks.
        QVERIFY(!copyFileReplacing(root.file("missing.bin"), root.file("c.bin")));
        QCOMPARE(root.read("c.bin"), QByteArray("keep"));
    }

    // A file is read whole and byte for byte, whatever its size against the sizes it is read in.
    void readWholeFileGivesEveryByte_data()
    {
        QTest::addColumn<int>("size");
        // The sizes include empty, one byte, 4095, values on either side of 65536, and 1 << 20 =
        // 1,048,576.
        for (int size : {0, 1, 4095, 65535, 65536, 65537, 209714, 1 << 20})
            QTest::addRow("%d bytes", size) << size;
    }
    void readWholeFileGivesEveryByte()
    {
        QFETCH(int, size);
        TempRoot root;
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + i / 7) & 0xff);
        QVERIFY(root.write(QStringLiteral("card.txt"), bytes));
        // why starts at None, so the check after a successful read shows the call left it at None.
        FailureReason why = FailureReason::None;
        const std::optional<QByteArray> read = readWholeFile(root.file(QStringLiteral("card.txt")), &why);
        QVERIFY(read);
        QCOMPARE(why, FailureReason::None);
        QCOMPARE(read->size(), bytes.size());
        // QVERIFY reports only pass or fail, so a mismatch does not print arrays of up to a
        // megabyte.
        QVERIFY(*read == bytes);
        // A missing file gives nullopt and sets why to Missing, replacing the None left by the
        // successful read.
        QCOMPARE(readWholeFile(root.file(QStringLiteral("none.txt")), &why), std::nullopt);
        QCOMPARE(why, FailureReason::Missing);
    }

    // The program's own work files are read only as plain files of a bounded size: a link, a
    // pipe (never waited on), a folder or a longer file is refused.
    void readOwnFileTakesOnlyAPlainFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("plain file at the limit") << "file" << true;
        QTest::newRow("one byte over the limit") << "long" << false;
        QTest::newRow("link to a plain file") << "link" << false;
        QTest::newRow("pipe") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void readOwnFileTakesOnlyAPlainFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        TempRoot root;
        // target is made in every row so that the link row has a plain file to point at; in the
        // other rows it sits unused beside own.
        const QByteArray bytes(100, 'r');
        QVERIFY(root.write("target", bytes));
        const QString path = root.file("own");
        // For "missing" no branch matches, so nothing is made at own.
        if (kind == "file")
            QVERIFY(root.write("own", bytes));
        else if (kind == "long")
            QVERIFY(root.write("own", bytes + 'x'));
        else if (kind == "link")
            QVERIFY(QFile::link(root.file("target"), path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        FailureReason why = FailureReason::None;
        // The limit passed is the 100 bytes of the content, so a file of exactly 100 bytes is
        // taken and one of 101 bytes is refused.
        const std::optional<QByteArray> got = readOwnFile(path, bytes.size(), &why);
        QCOMPARE(got.has_value(), read);
        if (read)
            QCOMPARE(*got, bytes);
        else
            QCOMPARE(why, kind == "missing" ? FailureReason::Missing : FailureReason::Other);
    }

    // A work file written or removed where a link stands replaces or removes the link itself; what
    // it names keeps its bytes. A folder of that name stays, and the write fails.
    void ownFilesReplaceALinkAsALink_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("written") << false;
        QTest::newRow("removed") << true;
    }
    void ownFilesReplaceALinkAsALink()
    {
        QFETCH(bool, remove);
        TempRoot root;
        QVERIFY(root.write("elsewhere/a.txt", "not the program's"));
        const QString own = root.file("Hozon.rec");
        QVERIFY(QFile::link(root.file("elsewhere/a.txt"), own));
        if (remove) {
            QVERIFY(removeOwnFile(own));
            // EntryKind::None means no entry at all remains under that name, not even a dangling
            // link.
            QCOMPARE(entryKind(own), EntryKind::None);
        } else {
            QVERIFY(writeOwnFile(own, "record\n"));
            // After the write, own is a plain file that holds the new bytes, no longer a link.
            QCOMPARE(entryKind(own), EntryKind::File);
            QCOMPARE(root.read("Hozon.rec"), QByteArray("record\n"));
        }
        QCOMPARE(root.read("elsewhere/a.txt"), QByteArray("not the program's"));
        // Listing with the Hidden and System flags also shows dot files and odd entries such as
        // broken links, so the folder must hold exactly the expected names and no leftover
        // temporary file.
        QCOMPARE(QDir(root.path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name),
                 remove ? QStringList{"elsewhere"} : QStringList({"Hozon.rec", "elsewhere"}));
        // A folder under the given name is neither removed nor overwritten, and what it holds
        // keeps its bytes.
        QVERIFY(!removeOwnFile(root.file("elsewhere")));
        QVERIFY(!writeOwnFile(root.file("elsewhere"), "x"));
        QCOMPARE(root.read("elsewhere/a.txt"), QByteArray("not the program's"));
    }

    // A file replaced through a link is written where the link leads, made there when it does not
    // exist yet (also through a chain of links), and the links stay. A loop of links is refused,
    // nothing written.
    void replaceFileFollowsLinksAlsoToAFileNotThereYet_data()
    {
        QTest::addColumn<QStringList>("links"); // each link names the next; the last names "target"
        QTest::addColumn<bool>("targetThere");
        QTest::newRow("a link to a file") << QStringList{"live"} << true;
        QTest::newRow("a link to nothing yet") << QStringList{"live"} << false;
        // Two links: live names sibling/middle, which names sibling/target.
        QTest::newRow("a chain to nothing yet") << QStringList{"live", "sibling/middle"} << false;
    }
    void replaceFileFollowsLinksAlsoToAFileNotThereYet()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, targetThere);
        TempRoot root;
        QVERIFY(QDir().mkpath(root.file("sibling")));
        if (targetThere)
            QVERIFY(root.write("sibling/target", "old"));
        for (qsizetype i = 0; i < links.size(); ++i) {
            // The last link falls back to sibling/target; QFile::link(next, link) makes link point
            // to next.
            const QString next = i + 1 < links.size() ? links[i + 1] : QStringLiteral("sibling/target");
            QVERIFY(QFile::link(root.file(next), root.file(links[i])));
        }
        // followedPath resolves the whole chain, even when its end does not exist yet.
        QCOMPARE(followedPath(root.file("live")), root.file("sibling/target"));
        QVERIFY(replaceFile(root.file("live"), "new"));
        for (const QString& link : links)
            QCOMPARE(entryKind(root.file(link)), EntryKind::Link);
        QCOMPARE(entryKind(root.file("sibling/target")), EntryKind::File);
        QCOMPARE(root.read("sibling/target"), QByteArray("new"));

        // loop1 names loop2 and loop2 names loop1, so following the links never reaches an entry
        // that is not a link.
        QVERIFY(QFile::link(root.file("loop2"), root.file("loop1")));
        QVERIFY(QFile::link(root.file("loop1"), root.file("loop2")));
        // For a loop followedPath gives an empty string; replaceFile then refuses, and loop1 stays
        // a link.
        QCOMPARE(followedPath(root.file("loop1")), QString());
        QVERIFY(!replaceFile(root.file("loop1"), "x"));
        QCOMPARE(entryKind(root.file("loop1")), EntryKind::Link);
    }

    // A rename that must not replace: refused over a file and over a dangling link (which stays),
    // done where nothing stands.
    void renameNoReplaceNeverReplaces()
    {
        TempRoot root;
        QVERIFY(root.write("from", "mine"));
        QVERIFY(root.write("file", "theirs"));
        QVERIFY(QFile::link(root.file("nowhere"), root.file("dangling")));
        // Only the first call is given a place for the reason; the other calls pass none.
        FailureReason why = FailureReason::None;
        QVERIFY(!renameNoReplace(root.file("from"), root.file("file"), &why));
        QCOMPARE(root.read("file"), QByteArray("theirs"));
        // A dangling link counts as an entry in the way: the rename is refused, the link stays,
        // and the name it points to is not created.
        QVERIFY(!renameNoReplace(root.file("from"), root.file("dangling")));
        QCOMPARE(entryKind(root.file("dangling")), EntryKind::Link);
        QVERIFY(!QFileInfo::exists(root.file("nowhere")));
        QVERIFY(renameNoReplace(root.file("from"), root.file("to")));
        QCOMPARE(root.read("to"), QByteArray("mine"));
        // On success the file is moved: the source name is gone and the new name holds its bytes.
        QVERIFY(!root.exists("from"));
    }

    void venueTableLookups()
    {
        // The table has 24 entries; lookups take the two-character code, so "9", an empty code and
        // "25" find nothing.
        QCOMPARE(venueTable().size(), size_t(24));
        QCOMPARE(venueCaption("09").value_or("-"), QStringLiteral("津(09)"));
        QCOMPARE(venueFolderName("23").value_or("-"), QStringLiteral("Karatu(23)"));
        QVERIFY(!venueCaption("9").has_value());
        QVERIFY(!venueCaption("").has_value());
        QVERIFY(!venueCaption("25").has_value());
        for (size_t i = 0; i < venueTable().size(); ++i)
            QCOMPARE(QString::fromLatin1(venueTable()[i].code),
                     QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }
};

// The test main runs with a QCoreApplication and no GUI; the moc include supplies the meta-object
// code for a QObject class declared in a .cpp file.
QTEST_GUILESS_MAIN(CommonTest)
#include "common_test.moc"
