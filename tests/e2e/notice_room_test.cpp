// The notices that tell a racer table that cannot be read, with the path of Ban.mdb in a deep data
// root: each reads at no less than the screens' smallest size, fits its box, breaks the path only
// after its folder separators, and covers no button or box of its screen. Form32's messages keep
// each sentence whole where the window's width holds it.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/failure_reason.h"
#include "common/paths.h"
#include "common/screens/notice.h"
#include "common/screens/widgets.h"
#include "racers/screens/import_windows.h"
#include "support/held_database.h"
#include "support/notice_room.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace {

// Folders deep enough that the path of Ban.mdb is wider than any notice's line.
const QString kDeepFolders = QStringLiteral(
    "a-data-root-folder-with-a-long-name/.local/share/もう一つの長いフォルダの名前/another_folder_2024-05-20/"
    "yet.another.folder.with.dots/x");

} // namespace

class NoticeRoomTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_deep;
    QByteArray m_tmpdir;

    // The notice on a screen, shown.
    static FitLabel* shownNotice(Screen* screen, const char* name = "lblNotice")
    {
        auto* label = control<FitLabel>(screen, QLatin1String(name));
        return label && label->isVisible() ? label : nullptr;
    }

private slots:
    void initTestCase()
    {
        if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
            QSKIP("the font IPAPGothic (fonts-ipafont-gothic) is not installed");
        QVERIFY(m_deep.isValid());
        const QString deep = m_deep.path() + u'/' + kDeepFolders;
        QVERIFY(QDir().mkpath(deep));
        // Every data root of this test is made below the deep folder.
        m_tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", deep.toUtf8());
        QVERIFY(QDir::tempPath().startsWith(deep));
    }
    void cleanupTestCase()
    {
        if (m_tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmpdir);
    }

    // The four screens that tell an unread table, each opened or brought back while another
    // program holds Ban.mdb.
    void unreadTableNoticesHaveTheirRoom_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("told");
        QTest::newRow("MAIN") << "Form2"
                              << "前に読んだ表を表示しています";
        QTest::newRow("correction") << "Form8"
                                    << "そのプログラムを閉じてから、訂正したいデータの[ＢＯＸ]をクリックして[ENTER]を"
                                       "押してください";
        QTest::newRow("racer list") << "DispList"
                                    << "[閉じる]で閉じて開き直してください";
        QTest::newRow("preview") << "DispList11"
                                 << "そのプログラムを閉じてから、左下の表をクリックしてください";
    }
    void unreadTableNoticesHaveTheirRoom()
    {
        QFETCH(QString, form);
        QFETCH(QString, told);
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(
            execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (4402, '乙藤智史', 6.01)"));
        const QString path = Paths::shown(root.file("Ban.mdb"));
        QVERIFY2(path.size() > 150, qPrintable(path));
        TestPlatform platform;
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("01");
        app.state.rateFormat = 1;
        Screen* main = app.open(QStringLiteral("Form2"));
        QVERIFY(main && QTest::qWaitForWindowActive(main));
        HeldDatabase other(root.file("Ban.mdb"), "BEGIN EXCLUSIVE");
        QVERIFY(other.held());
        Screen* screen = nullptr;
        if (form == "Form2") {
            // Back from the correction screen, MAIN reads the table again and cannot.
            Screen* correction = app.open(QStringLiteral("Form8"));
            QVERIFY(correction && QTest::qWaitForWindowActive(correction));
            click(control<QWidget>(correction, "Command2"));
            QVERIFY(QTest::qWaitForWindowActive(main));
            screen = main;
        } else {
            screen = app.open(form);
            QVERIFY(screen && QTest::qWaitForWindowExposed(screen));
        }
        QTRY_VERIFY(shownNotice(screen));
        FitLabel* notice = shownNotice(screen);
        QVERIFY2(notice->text().contains(path), qPrintable(notice->text()));
        QVERIFY2(notice->text().endsWith(told), qPrintable(notice->text()));
        screen->repaint();
        QVERIFY2(noticeReadFault(notice).isEmpty(), qPrintable(noticeReadFault(notice)));
        QVERIFY2(pathBreakFault(notice, path).isEmpty(), qPrintable(pathBreakFault(notice, path)));
        QVERIFY2(coverFault(notice).isEmpty(), qPrintable(coverFault(notice)));
        QVERIFY(notice->shownText().count(u'\n') >= 3); // the path is broken, not shrunk
        other.release();
        if (form != "Form8")
            return;
        // The advice holds with the focus where the screen put it (on END): the label puts the
        // focus in its box, and Enter there reads the table; the shorter notice gives the window
        // and its buttons their own places back.
        QVERIFY(screen->height() > twips(8205));
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(screen, "Command1"));
        click(control<QWidget>(screen, "lblGen"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(control<QLineEdit>(screen, "txtTouban")->text(), QStringLiteral("4402"));
        QCOMPARE(notice->text(),
                 QStringLiteral("選手を読み込みました。保存していません。値を確かめてから[ENTER]を押してください"));
        QCOMPARE(screen->height(), twips(8205));
        QCOMPARE(control<QWidget>(screen, "Command1")->geometry(), twipsRect(4440, 7440, 1455, 615));
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Gen FROM Sensyu"), QStringList{"6.01"});
    }

    // Form32 tells each refusal of an import, a sort, a deletion of all racers or of one: at its
    // own size or no less than the smallest, each sentence that a line of the window can hold on
    // one line, inside the window, above its buttons.
    void tableUnchangedNoticeKeepsItsSentencesWhole()
    {
        TempRoot root;
        QVERIFY(root.installDatabase());
        TestPlatform platform;
        App app(root.path(), platform);
        registerAllScreens(app);
        auto* notice = qobject_cast<Notice*>(app.open(QStringLiteral("Form32")));
        QVERIFY(notice && QTest::qWaitForWindowExposed(notice));
        auto* label = control<FitLabel>(notice, "Label1");
        QVERIFY(label);
        QStringList messages;
        for (int r = int(FailureReason::None) + 1; r <= int(FailureReason::Other); ++r) {
            for (TableStep step : {TableStep::Import, TableStep::Sort, TableStep::DeleteAll})
                messages << tableUnchangedMessage(step, FailureReason(r));
            messages << QStringLiteral("この選手を削除できませんでした。選手の表は変わっていません。[Ban.mdb]：") +
                            reasonText(FailureReason(r));
        }
        QStringList found;
        for (const QString& message : messages) {
            notice->setMessage(message);
            notice->repaint();
            for (const QString& fault : {noticeReadFault(label), coverFault(label), sentenceFault(label)}) {
                if (!fault.isEmpty())
                    found << fault;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        // The message that the issue showed broken: its first sentence on a line of its own.
        notice->setMessage(messages.last());
        QVERIFY(label->shownText().startsWith(QStringLiteral("この選手を削除できませんでした。\n")));
        // A short message gives the label its own place back.
        notice->setMessage(QStringLiteral("保存しました"));
        QCOMPARE(label->geometry(), twipsRect(840, 480, 4455, 2055));
    }

    // The rule itself: a path breaks after its separators only, also one with a blank in a folder's
    // name, and a path in a bracketed term stays whole.
    void pathsBreakAfterTheirSeparators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ruler");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("unix path in a remark")
            << "表を読めません（/home/user/.local/share/Lunoreth/Ban.mdb）：使っています"
            << "表を読めません（/home/user/.loc"
            << QStringList{"表を読めません（/home/user/", ".local/share/Lunoreth/", "Ban.mdb）：使っています"};
        QTest::newRow("windows path with a blank")
            << "表を読めません（C:\\Program Files\\Ban.mdb）"
            << "表を読めません（C:\\Pro" << QStringList{"表を読めません（C:\\", "Program Files\\", "Ban.mdb）"};
        QTest::newRow("a folder named with parentheses")
            << "（/data/ZiZeziZedo/Kiryu(01)/day/Ban.mdb）"
            << "（/data/ZiZeziZedo/Kiry" << QStringList{"（/data/ZiZeziZedo/", "Kiryu(01)/day/", "Ban.mdb）"};
        QTest::newRow("a bracketed term stays whole")
            << "フォルダ[C:\\ProgramFiles\\ZiZeziZedo]"
            << "[C:\\ProgramFiles\\ZiZeziZedo]" << QStringList{"フォルダ", "[C:\\ProgramFiles\\ZiZeziZedo]"};
    }
    void pathsBreakAfterTheirSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QString, ruler);
        QFETCH(QStringList, lines);
        const QFontMetricsF metrics(jpFont(12));
        QStringList got;
        captionLines(text, metrics, metrics.horizontalAdvance(ruler), &got);
        QCOMPARE(got, lines);
    }
};

QTEST_MAIN(NoticeRoomTest)
#include "notice_room_test.moc"
