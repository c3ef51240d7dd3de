// Qt's own texts in Japanese: the translations the program installs at start-up reach the standard
// context menu of every kind of text box on the real screens.

#include "app/all_screens.h"
#include "app/app.h"
#include "app/qt_translations.h"
#include "common/screens/screen.h"
#include "support/test_support.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QtTest>

namespace {
// The texts of the context menu that a right click on the box opens, the key after a tab left out;
// the paste entry, which a box with a typing rule finds by its translated text, is marked.
QStringList contextMenuTexts(QWidget* box)
{
    // A scrolling box takes the clicks on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
        box = area->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), box->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(box, &click);
    QStringList texts;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0) + (action->objectName() == QStringLiteral("edit-paste")
                                                                ? QStringLiteral(" #edit-paste")
                                                                : QString());
    }
    menu->close();
    settle();
    return texts;
}
} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(dir + QStringLiteral("/qtbase_ja.qm")))
            QSKIP(qPrintable(QStringLiteral("Qt's Japanese translation %1/qtbase_ja.qm is not installed "
                                            "(Debian package qt6-translations-l10n)")
                                 .arg(dir)));
        QVERIFY(installQtTranslations(*qApp));
    }

    void theContextMenuOfATextBoxIsJapanese_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("texts");
        // A box whose typing rule sees what is pasted: its paste entry is its own, found by its
        // translated text.
        QTest::newRow("MAIN's name box")
            << "Form2"
            << "txtNamae"
            << QStringList{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P) #edit-paste",
                           "削除",         "すべてを選択"};
        QTest::newRow("the usage text")
            << "Form40"
            << "Text1"
            << QStringList{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P) #edit-paste",
                           "削除",         "すべてを選択"};
    }
    void theContextMenuOfATextBoxIsJapanese()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QStringList, texts);
        TempRoot root;
        QVERIFY(root.installDatabase());
        TestPlatform platform;
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("12");
        Screen* s = app.open(form);
        QVERIFY(s && QTest::qWaitForWindowExposed(s));
        QWidget* target = control(s, box);
        QVERIFY(target);
        QCOMPARE(contextMenuTexts(target), texts);
        app.endProgram();
        settle();
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
