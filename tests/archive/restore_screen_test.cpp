/*
 * Drives the restore screen Form55 through its real widgets: browsing folders, typing a path,
 * restoring a saved day over the data root, and every way a restore can fail. Each test builds a
 * fresh Fixture, whose data root holds today's files and, unless told otherwise, a saved day under
 * kDay with different contents. The screen is opened and then driven by clicks and typed keys.
 * Tests check the path box, the shared App state, which labels show and whether Form17 appears,
 * and compare the root's files before and after. The helpers in the anonymous namespace find
 * folder-list entries by their shown name so the tests can click them.
 */
#include "app/app.h"
#include "archive/screens/register_archive.h"
#include "archive_support.h"
#include "archive_support_outside.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "db/record_set.h"
#include "support/held_database.h"
#include "support/insert_text.h"
#include "support/notice_room.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

namespace {
// A data root with today's Ban.mdb (racer 4001 'today'), Nouriyoku.Text and Ban10.csv, and
// optionally a saved day whose copies differ (racer 3001 'saved'), so a restore can be seen by
// comparing contents.
struct Fixture {
    TestPlatform platform;
    TempRoot root;
    App app{root.path(), platform};
    // Passing false leaves out the whole ZiZeziZedo tree, for the missing-data-folder case.
    explicit Fixture(bool withDataFolder = true)
    {
        registerArchiveScreens(app);
        registerStandIns(app, {"Form11"});
        root.installDatabase();
        execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (4001, 'today')");
        // 448 * 20 = 8960 bytes of 't'; the saved copy has the same length but holds 's', so only
        // the bytes show which one is in place.
        root.write("Nouriyoku.Text", QByteArray(448 * 20, 't'));
        root.write("Ban10.csv", "today csv");
        if (!withDataFolder)
            return;
        root.installDatabase(kDay + "/Ban.mdb");
        execSql(root.file(kDay + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3001, 'saved')");
        root.write(kDay + "/Nouriyoku.Text", QByteArray(448 * 20, 's'));
        root.write(kDay + "/Ban10.csv", "saved csv");
        // An empty venue folder beside Kiryu(01) makes the data folder list two entries, and
        // restoring from it must still fail.
        QDir().mkpath(root.file("ZiZeziZedo/Suminoe(12)"));
    }
    Screen* open()
    {
        Screen* s = app.open("Form55");
        // A window that never becomes active only logs a warning; the screen is still returned so
        // the test's own checks report the failure.
        if (s && !QTest::qWaitForWindowActive(s))
            qWarning("the restore screen did not become active");
        return s;
    }
};

// The screen's folder tree, looked up by its control name.
QTreeView* folderList(Screen* s)
{
    return control<QTreeView>(s, "Dir1");
}

// The entries the folder list shows below the current folder.
QStringList subFolders(Screen* s)
{
    // Only rows under the current index count, so after opening a day folder this is empty even
    // though the tree still holds other entries.
    QTreeView* view = folderList(s);
    const QModelIndex current = view->currentIndex();
    QStringList names;
    for (int i = 0; i < view->model()->rowCount(current); ++i)
        names << view->model()->index(i, 0, current).data().toString();
    return names;
}

QModelIndex entry(Screen* s, const QString& name)
{
    QTreeView* view = folderList(s);
    // The recursive search starts at the first top-level row and stops at the first exact match;
    // with no match, value(0) yields an invalid index.
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

void clickEntry(Screen* s, const QString& name)
{
    QTreeView* view = folderList(s);
    const QModelIndex index = entry(s, name);
    // A failed QVERIFY returns only from this helper; the failure is still recorded for the
    // running test.
    QVERIFY2(index.isValid(), qPrintable(name));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

void doubleClickEntry(Screen* s, const QString& name)
{
    QTreeView* view = folderList(s);
    const QModelIndex index = entry(s, name);
    QVERIFY2(index.isValid(), qPrintable(name));
    const QPoint at = view->visualRect(index).center();
    // The single click first makes the entry current, as a user's first click would, and then the
    // double click at the same point opens it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QString pathBox(Screen* s)
{
    return control<QLineEdit>(s, "Text1")->text();
}
} // namespace

class RestoreScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The screen opens on the data folder with the close button focused and the restore button
    // shown.
    void opensAtTheDataFolder()
    {
        Fixture f;
        Screen* s = f.open();
        QCOMPARE(s->windowTitle(), QStringLiteral("HDDから戻す"));
        // The box shows the native-separator form of the data folder, and App state holds the same
        // text as the restore source.
        QCOMPARE(pathBox(s), QDir::toNativeSeparators(f.root.file("ZiZeziZedo")));
        QCOMPARE(f.app.state.restoreSource, pathBox(s));
        QCOMPARE(subFolders(s), QStringList({"Kiryu(01)", "Suminoe(12)"}));
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(s, "Command3"));
        QVERIFY(control<QLabel>(s, "Label5")->isVisible());
        // Label5 is the red frame drawn while Command3 has focus.
        QCOMPARE(backgroundOf(control<QLabel>(s, "Label5")), colours::red);
        QVERIFY(control<QLabel>(s, "Label4")->isVisible());
        QVERIFY(control<QLabel>(s, "Label6")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label1")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label7")->isVisible());
    }

    void theFrameFollowsTheCloseButtonsFocus()
    {
        Fixture f;
        Screen* s = f.open();
        auto* frame = control<QLabel>(s, "Label5");
        // Moving focus to Command1 must hide the frame, and moving it back must show it again.
        App::focus(control<QWidget>(s, "Command1"));
        QVERIFY(!frame->isVisible());
        App::focus(control<QWidget>(s, "Command3"));
        QVERIFY(frame->isVisible());
    }

    void clickSelectsAndDoubleClickOpens()
    {
        Fixture f;
        Screen* s = f.open();
        clickEntry(s, "Kiryu(01)");
        QVERIFY(control<QLabel>(s, "Label1")->isVisible());
        // A single click shows Label1 but must not move the path box; only a double click opens a
        // folder.
        QCOMPARE(pathBox(s), QDir::toNativeSeparators(f.root.file("ZiZeziZedo")));

        doubleClickEntry(s, "Kiryu(01)");
        // Opening Kiryu(01) lands on kVenue, whose one sub-folder is the saved day.
        QCOMPARE(pathBox(s), QDir::toNativeSeparators(f.root.file(kVenue)));
        QCOMPARE(subFolders(s), QStringList{QStringLiteral("レース00.01.11")});
        doubleClickEntry(s, QStringLiteral("レース00.01.11"));
        QCOMPARE(pathBox(s), QDir::toNativeSeparators(f.root.file(kDay)));
        QCOMPARE(f.app.state.restoreSource, pathBox(s));
        QVERIFY(subFolders(s).isEmpty());
        // Up again through the folder above.
        doubleClickEntry(s, "ZiZeziZedo");
        QCOMPARE(pathBox(s), QDir::toNativeSeparators(f.root.file("ZiZeziZedo")));
        QVERIFY(control<QLabel>(s, "Label1")->isVisible());
    }

    // A successful restore replaces only Ban.mdb and Nouriyoku.Text: Ban10.csv keeps today's text.
    void restoresAPickedDay()
    {
        Fixture f;
        Screen* s = f.open();
        doubleClickEntry(s, "Kiryu(01)");
        doubleClickEntry(s, QStringLiteral("レース00.01.11"));
        click(control<QWidget>(s, "Label6"));

        QCOMPARE(fileContent(f.root.file("Ban.mdb")), fileContent(f.root.file(kDay + "/Ban.mdb")));
        QCOMPARE(queryRows(f.root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"3001|saved"});
        QCOMPARE(f.root.read("Nouriyoku.Text"), f.root.read(kDay + "/Nouriyoku.Text"));
        QCOMPARE(f.root.read("Ban10.csv"), QByteArray("today csv"));
        // Success opens no notice. It hides the restore button and Label4, shows Label7, returns
        // focus to Command3 and beeps once.
        QVERIFY(!f.app.screen("Form17"));
        QVERIFY(!control<QLabel>(s, "Label6")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label4")->isVisible());
        QVERIFY(control<QLabel>(s, "Label7")->isVisible());
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(s, "Command3"));
        QVERIFY(control<QLabel>(s, "Label5")->isVisible());
        QCOMPARE(f.platform.beeps, 1);
        QVERIFY(f.platform.eventRuns >= 5);
    }

    void restoresATypedPath()
    {
        Fixture f;
        Screen* s = f.open();
        auto* box = control<QLineEdit>(s, "Text1");
        box->clear();
        // Typing goes through key events so the screen sees each edit as a user would make it.
        QTest::keyClicks(box, QDir::toNativeSeparators(f.root.path()) + "/ZiZeziZedo/Kiryu(01)/");
        // The day's name is typed as an input method delivers it.
        for (QChar c : QStringLiteral("レース00.01.11"))
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The restore source follows the typed text with no click in the folder list.
        QCOMPARE(f.app.state.restoreSource, f.root.file(kDay));
        click(control<QWidget>(s, "Label6"));
        QVERIFY(control<QLabel>(s, "Label7")->isVisible());
        QCOMPARE(f.root.read("Nouriyoku.Text"), f.root.read(kDay + "/Nouriyoku.Text"));
    }

    void noDayFolderOpensTheNotice_data()
    {
        // source is a path under the root typed into the box; empty keeps the data folder. remove
        // is a file deleted from the saved day beforehand.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("remove");
        QTest::newRow("data folder") << QString() << QString();
        QTest::newRow("venue folder") << kVenue << QString();
        QTest::newRow("only Ban.mdb") << kDay << "Nouriyoku.Text";
        QTest::newRow("typed path that does not exist")
            << QStringLiteral("ZiZeziZedo/Kiryu(01)/レース00.01.12") << QString();
    }
    void noDayFolderOpensTheNotice()
    {
        QFETCH(QString, source);
        QFETCH(QString, remove);
        Fixture f;
        if (!remove.isEmpty())
            QVERIFY(QFile::remove(f.root.file(kDay + u'/' + remove)));
        Screen* s = f.open();
        if (!source.isEmpty())
            control<QLineEdit>(s, "Text1")->setText(QDir::toNativeSeparators(f.root.file(source)));
        const QHash<QString, QByteArray> before = rootFiles(f.root);
        click(control<QWidget>(s, "Label6"));

        Screen* notice = f.app.screen("Form17");
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        // The notice beeps twice on opening, and a refused restore adds no beep of its own.
        QCOMPARE(f.platform.beeps, 2);
        // The check covers every file under the root, so a partial copy before the refusal would
        // show up here.
        QCOMPARE(rootFiles(f.root), before);
        QVERIFY(control<QLabel>(s, "Label6")->isVisible());
        QVERIFY(control<QLabel>(s, "Label4")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label7")->isVisible());

        // The screen stays usable: a second try after the notice is closed restores.
        click(control<QWidget>(notice, "Command2"));
        QVERIFY(!f.app.screen("Form17"));
        // The second try uses the day folder, with the removed file put back, to show the refusal
        // left the screen able to restore.
        control<QLineEdit>(s, "Text1")->setText(f.root.file(kDay));
        if (!remove.isEmpty())
            QVERIFY(f.root.write(kDay + u'/' + remove, QByteArray(448 * 20, 's')));
        click(control<QWidget>(s, "Label6"));
        QVERIFY(control<QLabel>(s, "Label7")->isVisible());
    }

    void missingDataFolder()
    {
        // Without the data folder the box still names it, the list is empty, and a restore must
        // neither change files nor create the folder.
        Fixture f(false);
        QVERIFY(!f.root.exists("ZiZeziZedo"));
        Screen* s = f.open();
        QCOMPARE(pathBox(s), QDir::toNativeSeparators(f.root.file("ZiZeziZedo")));
        QVERIFY(subFolders(s).isEmpty());
        const QHash<QString, QByteArray> before = rootFiles(f.root);
        click(control<QWidget>(s, "Label6"));
        QVERIFY(f.app.screen("Form17"));
        QCOMPARE(rootFiles(f.root), before);
        QVERIFY(!f.root.exists("ZiZeziZedo"));
    }

    void closeOpensTheVenueMap()
    {
        Fixture f;
        Screen* s = f.open();
        // Command3 closes Form55 and sets up Form11 exactly once.
        click(control<QWidget>(s, "Command3"));
        QVERIFY(!f.app.screen("Form55"));
        auto* map = standIn(f.app, "Form11");
        QVERIFY(map);
        QCOMPARE(map->setUps, 1);
    }

    void noticeBeepsTwiceWithEndFocused()
    {
        Fixture f;
        // Form17 is opened on its own here, without the restore screen, to check its behaviour in
        // isolation.
        Screen* notice = f.app.open("Form17");
        QVERIFY(QTest::qWaitForWindowActive(notice));
        QCOMPARE(notice->windowTitle(), QStringLiteral("Form6"));
        QCOMPARE(f.platform.beeps, 2);
        // Opening the notice runs pending events exactly once.
        QCOMPARE(f.platform.eventRuns, 1);
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(notice, "Command1"));
        const QString message = control<QLabel>(notice, "Label1")->text();
        // The message is laid out with ideographic spaces (U+3000): runs of five and four of them
        // split its lines.
        const QString gap5(5, QChar(0x3000));
        QCOMPARE(message, QStringLiteral("戻すデータは必ず") + gap5 + QStringLiteral("[レースOO.OO.OO]") +
                              QString(4, QChar(0x3000)) + QStringLiteral("又は、自分で名前を付けた[新春杯三日目]等") +
                              gap5 + QStringLiteral("を指定してください"));
        QCOMPARE(backgroundOf(notice), colours::darkRed);

        // Opened again while it is open: two more beeps.
        App::focus(control<QWidget>(notice, "Command2"));
        // Opening Form17 while it is open returns the same screen, beeps twice more and puts focus
        // back on Command1 even though Command2 had it.
        QCOMPARE(f.app.open("Form17"), notice);
        QCOMPARE(f.platform.beeps, 4);
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(notice, "Command1"));

        // Return on Command1 ends the program through the platform exactly once.
        QTest::keyClick(control<QWidget>(notice, "Command1"), Qt::Key_Return);
        QVERIFY(f.app.hasEnded());
        QCOMPARE(f.platform.endCalls, 1);
    }

    void endEndsTheProgram()
    {
        Fixture f;
        Screen* s = f.open();
        click(control<QWidget>(s, "Command1"));
        QVERIFY(f.app.hasEnded());
    }

    // Each failure through the screen: Form17 opens and its reason line says what happened and,
    // where a file changed, what each holds; the data root's files are as before.
    void failuresTellTheirReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("the data root itself")
            << "root" << QStringLiteral("このフォルダは今使っているデータそのものです");
        QTest::newRow("files of two saves")
            << "mixed" << QStringLiteral("このフォルダのファイルは一度の保存でそろったものではありません");
        QTest::newRow("another shape") << "shape" << QStringLiteral("保存された[Ban.mdb]：[Sensyu]の表の形が違います");
        QTest::newRow("not a database") << "bytes" << QStringLiteral("保存された[Ban.mdb]：データベースではありません");
        QTest::newRow("Nouriyoku.Text is a folder")
            << "folder" << QStringLiteral("[Ban.mdb]・[Nouriyoku.Text]：読み書きできませんでした");
    }
    void failuresTellTheirReason()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        Fixture f;
        QString source = f.root.file(kDay);
        // Each branch damages one thing: the source itself, the saved day's Hozon.sum, Ban.mdb's
        // table shape, Ban.mdb's bytes, or today's Nouriyoku.Text.
        if (fault == "root") {
            source = f.root.path();
        } else if (fault == "mixed") {
            QVERIFY(f.root.write(kDay + "/Hozon.sum", "Corvaline day 1\r\nNouriyoku.Text\t1\tab\r\n"));
        } else if (fault == "shape") {
            // Sensyu is rebuilt with a different shape, and its old index is dropped first, so the
            // saved Ban.mdb still opens as a database.
            QVERIFY(execSql(f.root.file(kDay + "/Ban.mdb"), "DROP INDEX Touban; ALTER TABLE Sensyu RENAME TO Old; "
                                                            "CREATE TABLE Sensyu (Touban INTEGER, Namae TEXT)"));
        } else if (fault == "bytes") {
            QVERIFY(QFile::remove(f.root.file(kDay + "/Ban.mdb")));
            // 4096 bytes of 'x' give a file named Ban.mdb that is not a database.
            QVERIFY(f.root.write(kDay + "/Ban.mdb", QByteArray(4096, 'x')));
        } else {
            QVERIFY(QFile::remove(f.root.file("Nouriyoku.Text")));
            // Replacing today's Nouriyoku.Text with a non-empty folder makes it impossible to read
            // or write in place.
            QVERIFY(QDir().mkpath(f.root.file("Nouriyoku.Text/inside")));
        }
        Screen* s = f.open();
        control<QLineEdit>(s, "Text1")->setText(QDir::toNativeSeparators(source));
        const QHash<QString, QByteArray> before = rootFiles(f.root);
        click(control<QWidget>(s, "Label6"));
        Screen* notice = f.app.screen("Form17");
        QVERIFY(notice && notice->isVisible());
        auto* reason = control<QLabel>(notice, "lblReason");
        QVERIFY(reason->isVisible());
        QCOMPARE(reason->text(), told);
        QCOMPARE(rootFiles(f.root), before);
        QVERIFY(control<QLabel>(s, "Label6")->isVisible());
        // Today's Ban.mdb must still hold racer 4001, so no failure may leave a partly restored
        // database behind.
        QCOMPARE(queryRows(f.root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"4001|today"});
    }

    // A failure that is not the folder's is told by the notice's message itself, in the notice's
    // own size, naming only the file it is about; the reason line stays hidden and nothing
    // changes. The next failure of a folder brings the folder's message back.
    void failuresOfTheDataRootAreToldAsTheMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        const QString closeIt =
            QStringLiteral("をほかのプログラムが使っています。そのプログラムを閉じてから、もう一度[BOX]"
                           "をクリックしてください");
        const QString nothing = QStringLiteral("戻せませんでした。何も変えていません");
        QTest::newRow("another program holds today's Ban.mdb") << "lock" << QStringLiteral("今の[Ban.mdb]") + closeIt;
        QTest::newRow("another program holds the saved Ban.mdb")
            << "saved lock" << QStringLiteral("保存された[Ban.mdb]") + closeIt;
        QTest::newRow("Ban.mdb is a pipe")
            << "fifo" << QStringLiteral("今の[Ban.mdb]はふつうのファイルではないので、") + nothing;
        QTest::newRow("a folder at Modosu.rec")
            << "record" << QStringLiteral("[Modosu.rec]の名前にこのプログラムの記録ではないものがあるので、") + nothing;
        QTest::newRow("a set-aside record holds its copies")
            << "held"
            << QStringLiteral("確かめられなかった戻しの記録[Modosu.rec-unchecked]が前の写しを指しているので、") +
                   nothing;
    }
    void failuresOfTheDataRootAreToldAsTheMessage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        // A 100 ms busy timeout makes the lock cases fail quickly; the scope guard restores the
        // default even when a check returns early.
        RecordSet::setBusyTimeout(100);
        auto timeout = qScopeGuard([] { RecordSet::setBusyTimeout(RecordSet::kDefaultBusyTimeoutMs); });
        Fixture f;
        std::optional<HeldDatabase> other;
        if (fault == "lock" || fault == "saved lock") {
            // Another connection holds an exclusive transaction on today's or the saved Ban.mdb
            // for as long as other lives.
            other.emplace(f.root.file(fault == "lock" ? "Ban.mdb" : kDay + "/Ban.mdb"), "BEGIN EXCLUSIVE");
            QVERIFY(other->held());
        } else if (fault == "fifo") {
            QVERIFY(QFile::remove(f.root.file("Ban.mdb")));
            // Ban.mdb becomes a named pipe with mode 0600, so it exists but is not a regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(f.root.file("Ban.mdb")).constData(), 0600), 0);
        } else if (fault == "record") {
            QVERIFY(QDir().mkpath(f.root.file("Modosu.rec")));
        } else {
            // A set-aside record and an undo copy are left in the root before the screen opens;
            // the expected message says that record points at earlier copies.
            QVERIFY(f.root.write("Modosu.rec-unchecked", "Ban.mdb-undo=1%20ab\n"));
            QVERIFY(f.root.write("Ban.mdb-undo", "the only copy of yesterday's racers"));
        }
        Screen* s = f.open();
        auto* path = control<QLineEdit>(s, "Text1");
        path->clear();
        // The path is entered as an input method would deliver it, so the restore source comes
        // from committed text.
        QVERIFY(insertText(path, InsertWay::InputMethod, QDir::toNativeSeparators(f.root.file(kDay))));
        const QMap<QString, QByteArray> before = treePicture(f.root.path());
        click(control<QWidget>(s, "Label6"));
        Screen* notice = f.app.screen("Form17");
        QVERIFY(notice && notice->isVisible());
        // The notice must be exposed before its message is fitted and measured.
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        auto* message = control<FitLabel>(notice, "Label1");
        QCOMPARE(message->text(), told);
        QVERIFY(!control<QLabel>(notice, "lblReason")->isVisible());
        message->fitText();
        // After fitting, the font must still be 15.75 points and noticeRoomFault must find
        // nothing, so the message fits at the notice's own size.
        QCOMPARE(message->font().pointSizeF(), 15.75);
        QCOMPARE(noticeRoomFault(message, 15.75), QString());
        // treePicture covers the whole tree under the root, including folders and records, so an
        // undo copy or record moved aside would show.
        QCOMPARE(treePicture(f.root.path()), before);
        QVERIFY(control<QLabel>(s, "Label6")->isVisible());
        // The lock is released first so reading today's Ban.mdb is not refused; the pipe case
        // skips the read because no database is there.
        other.reset();
        if (fault != "fifo")
            QCOMPARE(queryRows(f.root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"4001|today"});

        // A folder that is no day: the folder's own message again, in the same notice.
        click(control<QWidget>(notice, "Command2"));
        // The venue folder is no day, so the same notice must switch back to the folder's own
        // message.
        control<QLineEdit>(s, "Text1")->setText(QDir::toNativeSeparators(f.root.file(kVenue)));
        click(control<QWidget>(s, "Label6"));
        QVERIFY(f.app.screen("Form17")->isVisible());
        QVERIFY(
            control<QLabel>(f.app.screen("Form17"), "Label1")->text().startsWith(QStringLiteral("戻すデータは必ず")));
    }
};

QTEST_MAIN(RestoreScreenTest)
#include "restore_screen_test.moc"
