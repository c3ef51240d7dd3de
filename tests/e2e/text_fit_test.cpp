// Every screen opened in turn: each label's and button's text fits inside its rectangle in the
// font the program shows it in (word wrap taken into account), so nothing is cut off.

#include "common/screens/app.h"
#include "app/all_screens.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtTest>

#include <cmath>

namespace {

// The missing-card notice sets its message's lines one em apart, wrapping anywhere.
QRect emSpacedText(const QLabel* l, const QRect& room)
{
    QTextLayout layout(l->text(), l->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal step = QFontInfo(l->font()).pixelSize();
    qreal y = 0;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        width = qMax(width, line.naturalTextWidth());
        y += step;
    }
    layout.endLayout();
    return QRect(room.topLeft(), QSize(int(std::ceil(width)), int(std::ceil(y))));
}

// Where a label's text does not fit: empty when it does.
QString labelOverflow(QLabel* l)
{
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const bool emSpaced = l->window()->objectName() == QLatin1String("Form18") && l->objectName() == "Label1";
    const QRect need = emSpaced ? emSpacedText(l, room) : QFontMetrics(l->font()).boundingRect(room, flags, l->text());
    if (need.width() <= room.width() && need.height() <= room.height())
        return {};
    return QStringLiteral("label %1 \"%2\": needs %3x%4, has %5x%6 at %7 pt")
        .arg(l->objectName(), l->text())
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height())
        .arg(l->font().pointSizeF());
}

QString buttonOverflow(QPushButton* b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    const QString shown = QString(b->text()).remove(u'&');
    const QFontMetrics fm(b->font());
    if (fm.horizontalAdvance(shown) <= room.width() && fm.height() <= room.height())
        return {};
    return QStringLiteral("button %1 \"%2\": needs %3x%4, has %5x%6 at %7 pt")
        .arg(b->objectName(), shown)
        .arg(fm.horizontalAdvance(shown))
        .arg(fm.height())
        .arg(room.width())
        .arg(room.height())
        .arg(b->font().pointSizeF());
}

// The texts of one screen that do not fit. Labels hidden at first (hints, notices) are shown for
// the check, as the screen shows them later.
QStringList overflows(Screen* screen)
{
    QStringList found;
    const auto labels = screen->findChildren<QLabel*>();
    QList<QLabel*> shownForCheck;
    for (QLabel* l : labels) {
        if (!l->text().isEmpty() && l->isHidden() && l->parentWidget()->isVisible()) {
            l->show();
            shownForCheck << l;
        }
    }
    screen->repaint(); // labels fit their text as they paint
    for (QLabel* l : labels) {
        if (l->isVisible() && !l->text().isEmpty()) {
            if (const QString o = labelOverflow(l); !o.isEmpty())
                found << o;
        }
    }
    for (QPushButton* b : screen->findChildren<QPushButton*>()) {
        if (b->isVisible() && !b->text().isEmpty()) {
            if (const QString o = buttonOverflow(b); !o.isEmpty())
                found << o;
        }
    }
    for (QLabel* l : shownForCheck)
        l->hide();
    return found;
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QFontInfo shown(jpFont(12));
        if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
            QSKIP("the font IPAPGothic (fonts-ipafont-gothic) is not installed");
        QCOMPARE(shown.family(), QStringLiteral("IPAPGothic"));
    }

    void everyTextFits_data()
    {
        QTest::addColumn<QString>("form");
        for (const char* form : {"Form1",  "Kyodaku",    "Form5",  "Form11", "Form40", "Form18", "Form2", "Form3",
                                 "Form9",  "Form19",     "Form4",  "Form20", "Form21", "Form33", "Form8", "DispList",
                                 "Form30", "DispList11", "Form16", "Form31", "Form12", "Form55", "Form17"})
            QTest::newRow(form) << QString::fromLatin1(form);
    }
    void everyTextFits()
    {
        QFETCH(QString, form);
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(
            execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (4402, '乙藤智史', 6.01)"));
        TestPlatform platform;
        {
            App app(root.path(), platform);
            registerAllScreens(app);
            app.state.venueCode = QStringLiteral("01");
            app.state.rateFormat = 1;
            QVERIFY(app.knows(form));
            Screen* opened = app.open(form);
            QVERIFY(opened);
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            settle();
            // The screen and whatever it opened on its way.
            QStringList found;
            int checked = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* s = qobject_cast<Screen*>(w);
                if (s && s->isVisible()) {
                    ++checked;
                    for (const QString& o : overflows(s))
                        found << s->objectName() + QStringLiteral(": ") + o;
                }
            }
            QVERIFY(checked > 0);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        }
        settle();
    }

    // The check itself: a label given a long text in a small rectangle shrinks until it fits,
    // and grows back when the text gets shorter.
    void aLabelShrinksUntilItsTextFits()
    {
        QWidget w;
        QLabel* l = makeLabel(&w, QStringLiteral("Label1"), QStringLiteral("全てをクリアー"), 120, 1080, 1400, 615,
                              colours::yellow, colours::red, 26.25);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.repaint();
        QVERIFY(l->font().pointSizeF() < 26.25);
        QCOMPARE(labelOverflow(l), QString());
        l->setText(QStringLiteral("全"));
        w.repaint();
        QCOMPARE(l->font().pointSizeF(), 26.25);
        l->setText(QStringLiteral("全てをクリアー全てをクリアー全てをクリアー"));
        w.repaint();
        QCOMPARE(labelOverflow(l), QString());
    }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
