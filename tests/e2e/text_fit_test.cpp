// Every screen opened in turn: each label's and button's text fits inside its rectangle in the
// font the program shows it in (word wrap taken into account), so nothing is cut off, and where a
// text wraps, it wraps between words or bracketed terms, never inside a word, a bracketed term or
// a number.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/failure_reason.h"
#include "common/screens/notice.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "navigation/screens/pictures.h"
#include "racers/screens/import_windows.h"
#include "support/test_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The lines of a text as Qt lays it out in a width, blanks at their ends left out.
QStringList qtLines(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString shown = text.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && (shown.back().isSpace() || shown.back() == QChar(0x2028)))
            shown.chop(1);
        lines << shown;
    }
    layout.endLayout();
    return lines;
}

QRect labelRoom(const QLabel* l)
{
    return l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
}

// The lines a label draws its text in: a label of the program breaks its own lines; any other
// label is laid out by Qt.
QStringList drawnLines(const QLabel* l)
{
    if (auto* fit = qobject_cast<const FitLabel*>(l))
        return fit->shownText().split(u'\n');
    if (l->wordWrap())
        return qtLines(l->text(), l->font(), labelRoom(l).width(), QTextOption::WordWrap);
    return l->text().split(u'\n');
}

// Where a label's text does not fit: empty when it does. The label is measured as drawn: a label
// that breaks its own lines draws them without Qt's word wrap, one em apart where it says so.
QString labelOverflow(QLabel* l)
{
    const auto* fit = qobject_cast<const FitLabel*>(l);
    const int wrap = l->wordWrap() && !fit ? int(Qt::TextWordWrap) : 0;
    const QRect room = labelRoom(l);
    const QString drawn = fit ? fit->shownText() : l->text();
    QSize need = QFontMetrics(l->font()).boundingRect(room, int(l->alignment()) | wrap, drawn).size();
    if (fit && fit->linesOneEmApart())
        need.setHeight(int(drawn.count(u'\n') + 1) * QFontInfo(l->font()).pixelSize());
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

bool isKana(QChar c)
{
    return c.script() == QChar::Script_Hiragana;
}

bool isKanjiOrKatakana(QChar c)
{
    return c.script() == QChar::Script_Han || c.script() == QChar::Script_Katakana || c == QChar(0x30FC) ||
           c == QChar(0x3005);
}

// Letters and digits of a Latin word or a number ("Ban.mdb", "6.01", "ＯＯ％"), with the signs
// inside and after them.
bool isLatinOrNumber(QChar c)
{
    return c.isDigit() || (c.isLetter() && c.script() == QChar::Script_Latin) ||
           QStringLiteral(".,:%％．，").contains(c);
}

bool mayNotBeginALine(QChar c)
{
    return QStringLiteral(")]}）］」』】、。，．・：；？！ーぁぃぅぇぉっゃゅょァィゥェォッャュョ%％").contains(c);
}

// For each position of a text, whether it lies inside a term in brackets ("[データ]"), after the
// opening bracket and up to the closing one.
QList<bool> insideTerms(const QString& text)
{
    const QString opening = QStringLiteral("[{［「『【");
    const QString closing = QStringLiteral("]}］」』】");
    QList<bool> inside(text.size() + 1, false);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (opening.contains(text[i])) {
            open << i;
        } else if (closing.contains(text[i]) && !open.isEmpty()) {
            for (qsizetype k = open.takeLast() + 1; k <= i; ++k)
                inside[k] = true;
        }
    }
    return inside;
}

// Why one line of a text may not end before `end` with the next beginning at `start` (what lies
// between them is dropped: blanks, a line break of the text): empty when it may. Japanese written
// without blanks shows word boundaries only where a phrase begins, with kanji or katakana after
// the kana that end the phrase before; kana belong to the word before them ("又は", "[データ]は"),
// and so do kanji after kanji. Kana end a phrase only after a word, and one kana that ends a verb
// stem does not ("取り消し", "読み込み"). A remark in parentheses wraps as the text around it.
QString breakFault(const QString& text, qsizetype end, qsizetype start)
{
    const QString dropped = text.mid(end, start - end);
    if (dropped.contains(u'\n'))
        return {};
    const QString shown = text.left(end) + QStringLiteral(" / ") + text.mid(start);
    if (insideTerms(text)[start])
        return QStringLiteral("inside a bracketed term: ") + shown;
    if (!dropped.isEmpty())
        return {};
    const QChar before = text[end - 1];
    const QChar after = text[start];
    if (mayNotBeginALine(after))
        return QStringLiteral("before \"%1\": ").arg(after) + shown;
    if (QStringLiteral("(（[［「『【").contains(before))
        return QStringLiteral("after \"%1\": ").arg(before) + shown;
    if ((isKana(before) || isKanjiOrKatakana(before)) && (isKana(after) || isKanjiOrKatakana(after)) &&
        !(isKana(before) && isKanjiOrKatakana(after)))
        return QStringLiteral("inside a word: ") + shown;
    if (isKana(before) && (isKanjiOrKatakana(after) || isLatinOrNumber(after))) {
        qsizetype kana = end - 1;
        while (kana > 0 && isKana(text[kana - 1]))
            --kana;
        // Kana with no word before them (after a blank, a sign, or at the start) are no phrase.
        const QChar word = kana > 0 ? text[kana - 1] : QChar();
        if (kana == 0 ||
            !(isKanjiOrKatakana(word) || isLatinOrNumber(word) || QStringLiteral(")]}）］」』】").contains(word)))
            return QStringLiteral("after kana that end no phrase: ") + shown;
        // One kana of a verb stem after its kanji, which another verb joins ("取り消す").
        if (kana == end - 1 && word.script() == QChar::Script_Han &&
            QStringLiteral("いきぎしじちぢひびぴみりえけげせぜべぺめれ").contains(before))
            return QStringLiteral("between a verb stem and the verb that joins it: ") + shown;
    }
    if (isLatinOrNumber(before) && isLatinOrNumber(after))
        return QStringLiteral("inside a word or a number: ") + shown;
    if (isKana(after) && (isLatinOrNumber(before) || QStringLiteral(")]}）］」』】").contains(before)))
        return QStringLiteral("before the kana of the word before: ") + shown;
    return {};
}

// The breaks of drawn lines that split what a reader keeps together, and drawn lines that are not
// the text (a character lost or added).
QStringList wrapFaults(const QString& text, const QStringList& lines)
{
    QStringList faults;
    qsizetype at = 0;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        qsizetype start = at;
        if (k > 0) {
            while (start < text.size() && text.mid(start, lines[k].size()) != lines[k] &&
                   (text[start].isSpace() || text[start] == QChar(0x3000)))
                ++start;
        }
        if (text.mid(start, lines[k].size()) != lines[k])
            return {QStringLiteral("draws \"%1\", not its text \"%2\"").arg(lines.join(u'|'), text)};
        if (k > 0) {
            if (const QString f = breakFault(text, at, start); !f.isEmpty())
                faults << f;
        }
        at = start + lines[k].size();
    }
    if (!text.mid(at).trimmed().isEmpty())
        return {QStringLiteral("draws \"%1\", not its text \"%2\"").arg(lines.join(u'|'), text)};
    return faults;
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

// The texts of one screen that do not fit or wrap where a reader would not. Labels hidden at
// first (hints, notices) are shown for the check, as the screen shows them later.
QStringList textFaults(Screen* screen)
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
            for (const QString& f : wrapFaults(l->text(), drawnLines(l)))
                found << QStringLiteral("label %1 wraps %2").arg(l->objectName(), f);
        }
    }
    for (QPushButton* b : screen->findChildren<QPushButton*>()) {
        if (b->isVisible() && !b->text().isEmpty()) {
            // A button draws its caption on one line, never wrapped: it must fit that line.
            if (const QString o = buttonOverflow(b); !o.isEmpty())
                found << o;
        }
    }
    for (QLabel* l : shownForCheck)
        l->hide();
    return found;
}

// The lines of a label's text as Qt's word wrap laid it out, in the largest font, down from the
// label's own, in which that fitted the label.
QStringList qtFittedLines(const QString& text, QFont font, const QRect& room)
{
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    while (font.pointSizeF() > 6) {
        const QRect need = QFontMetrics(font).boundingRect(room, flags, text);
        if (need.width() <= room.width() && need.height() <= room.height())
            break;
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - 0.75));
    }
    return qtLines(text, font, room.width(), QTextOption::WordWrap);
}

// Opens a screen as the program does, on a data root that holds one racer, and checks it.
void withScreenOpen(const QString& form, const std::function<void(Screen*)>& check)
{
    TempRoot root;
    QVERIFY(root.installDatabase());
    QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (4402, '乙藤智史', 6.01)"));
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
        check(opened);
    }
    settle();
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

    void everyTextFitsAndWrapsBetweenWords_data()
    {
        QTest::addColumn<QString>("form");
        for (const char* form : {"Form1",    "Kyodaku", "Form5",      "Form11", "Form40", "Form18", "Form2",  "Form3",
                                 "Form9",    "Form19",  "Form4",      "Form20", "Form21", "Form32", "Form33", "Form8",
                                 "DispList", "Form30",  "DispList11", "Form16", "Form31", "Form12", "Form55", "Form17"})
            QTest::newRow(form) << QString::fromLatin1(form);
    }
    void everyTextFitsAndWrapsBetweenWords()
    {
        QFETCH(QString, form);
        withScreenOpen(form, [](Screen*) {
            // The screen and whatever it opened on its way.
            QStringList found;
            int checked = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* s = qobject_cast<Screen*>(w);
                if (s && s->isVisible()) {
                    ++checked;
                    for (const QString& o : textFaults(s))
                        found << s->objectName() + QStringLiteral(": ") + o;
                }
            }
            QVERIFY(checked > 0);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        });
    }

    // The common failure notice, with each reason it may give after an import or a sort.
    void theFailureNoticeFitsEveryReason()
    {
        withScreenOpen(QStringLiteral("Form32"), [](Screen* screen) {
            auto* notice = qobject_cast<Notice*>(screen);
            QVERIFY(notice);
            QStringList found;
            for (TableStep step : {TableStep::Import, TableStep::Sort}) {
                for (int r = int(FailureReason::None); r <= int(FailureReason::Other); ++r) {
                    const QString message = tableUnchangedMessage(step, FailureReason(r));
                    notice->setMessage(message);
                    QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("Label1"))->text(), message);
                    for (const QString& o : textFaults(screen))
                        found << o;
                }
            }
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        });
    }

    // Notices whose text is given when they open, with each reason they may give: each fits and
    // breaks between words and phrases.
    void noticesBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("number held") << "Form33"
                                     << QStringList{QStringLiteral("登番 4402 の選手はもう表にいます。\n[閉じる]か[Esc]"
                                                                   "で、この行を取り消します")};
        QStringList abilityFile;
        for (const QString& what :
             {QStringLiteral("[Nouriyoku.Text]に書き込めませんでした。データは[Velmira]側に送られていません。"
                             "ファイルを使っているプログラムを閉じてから、もう一度送ってください。"),
              QStringLiteral("[Nouriyoku.Text]を読み込めませんでした。上の表はファイルのデータではありません。"),
              QStringLiteral("[Nouriyoku.Text]を読み込めなかったので、ボート勝率は更新していません。"),
              QStringLiteral("[Nouriyoku.Text]に書き込めませんでした。ボート勝率は更新されていません。")}) {
            for (int r = int(FailureReason::None) + 1; r <= int(FailureReason::Other); ++r)
                abilityFile << what + QStringLiteral("（") + reasonText(FailureReason(r)) + QStringLiteral("）");
        }
        QTest::newRow("ability file") << "Form31" << abilityFile;
    }
    void noticesBreakBetweenWords()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, messages);
        withScreenOpen(form, [&](Screen* screen) {
            auto* notice = qobject_cast<Notice*>(screen);
            QVERIFY(notice);
            QStringList found;
            for (const QString& message : messages) {
                notice->setMessage(message);
                for (const QString& o : textFaults(screen))
                    found << o;
            }
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        });
    }

    // The terms picture breaks its paragraphs by the same rule, within its width.
    void theTermsPictureBreaksBetweenWords()
    {
        withScreenOpen(QStringLiteral("Kyodaku"), [](Screen* screen) {
            auto* picture = screen->findChild<QFrame*>(QStringLiteral("Picture1"));
            QVERIFY(picture);
            const QRect inside = picture->contentsRect();
            const QList<QStringList> laidOut = pictures::termsLines(inside);
            const QStringList paragraphs = pictures::termsOfUse().mid(1);
            QCOMPARE(laidOut.size(), paragraphs.size());
            const QFontMetricsF metrics(jpFont(inside.height() / 19.0));
            // The text lies inside a margin of a twentieth of the height, twice that at the sides.
            const int width = inside.width() - 4 * (inside.height() / 20);
            QStringList found;
            int wrapped = 0;
            for (qsizetype i = 0; i < paragraphs.size(); ++i) {
                found << wrapFaults(paragraphs[i], laidOut[i]);
                wrapped += laidOut[i].size() > 1;
                for (const QString& line : laidOut[i]) {
                    if (metrics.horizontalAdvance(line) > width)
                        found << QStringLiteral("wider than the picture: ") + line;
                }
            }
            QVERIFY(wrapped > 0); // the rule is put to the test
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
            // The paragraph that Qt's wrap broke inside "判断".
            const QStringList qtWrapped =
                qtLines(paragraphs[2], jpFont(inside.height() / 19.0), width, QTextOption::WordWrap);
            QVERIFY2(!wrapFaults(paragraphs[2], qtWrapped).isEmpty(), qPrintable(qtWrapped.join(u'|')));
        });
    }

    // The captions that Qt's own wrap broke inside a word, a number or a bracketed term, at the
    // size the label showed them in: each now reads in the lines it is laid out to read in.
    void captionsReadInTheirLines_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("designPoints");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("qtBreak");
        QTest::newRow("rate format 1") << "Form30"
                                       << "Label1" << 18.0
                                       << QStringList{"現勝率  Ｏ.ＯＯ", "近勝率  Ｏ.ＯＯ", "当地　　 Ｏ.ＯＯ",
                                                      "ボート　 ＯＯ％"}
                                       << "Ｏ / Ｏ％";
        QTest::newRow("rate format 2") << "Form30"
                                       << "Label2" << 18.0
                                       << QStringList{"現勝率  Ｏ.ＯＯ", "近勝率  Ｏ.ＯＯ", "当地     ＯＯ％",
                                                      "ボート　 ＯＯ％"}
                                       << "Ｏ / Ｏ％";
        QTest::newRow("rate format 3") << "Form30"
                                       << "Label3" << 18.0
                                       << QStringList{"現勝率  Ｏ.ＯＯ", "近勝率  ＯＯ％", "当地     ＯＯ％",
                                                      "ボート　 ＯＯ％"}
                                       << "Ｏ / Ｏ％";
        QTest::newRow("rate format 4") << "Form30"
                                       << "Label4" << 18.0
                                       << QStringList{"現勝率  ＯＯ％", "近勝率  ＯＯ％", "当地     ＯＯ％",
                                                      "ボート　 ＯＯ％"}
                                       << "Ｏ / Ｏ％";
        QTest::newRow("restored") << "Form55"
                                  << "Label7" << 14.25
                                  << QStringList{"上で表示された", "[データ]は", "使用可能になりました"}
                                  << "[デー / タ]";
        QTest::newRow("restore notice") << "Form17"
                                        << "Label1" << 15.75
                                        << QStringList{"戻すデータは必ず", "[レースOO.OO.OO]",
                                                       "又は、自分で名前を付けた", "[新春杯三日目]等",
                                                       "を指定してください"}
                                        << "又 / は";
        QTest::newRow("all shown") << "DispList11"
                                   << "Label2" << 18.0 << QStringList{"表示された", "全て"} << "全 / て";
    }
    void captionsReadInTheirLines()
    {
        QFETCH(QString, form);
        QFETCH(QString, label);
        QFETCH(double, designPoints);
        QFETCH(QStringList, lines);
        QFETCH(QString, qtBreak);
        withScreenOpen(form, [&](Screen* screen) {
            auto* l = screen->findChild<FitLabel*>(label);
            QVERIFY(l);
            l->show(); // some are shown only later, in the same place
            screen->repaint();
            QCOMPARE(drawnLines(l), lines);
            QCOMPARE(labelOverflow(l), QString());
            QCOMPARE(wrapFaults(l->text(), lines), QStringList());
            // Qt's wrap, in the largest font in which it fitted, broke it where the check finds it.
            const QStringList qtWrapped = qtFittedLines(l->text(), jpFont(designPoints), labelRoom(l));
            const QString faults = wrapFaults(l->text(), qtWrapped).join(u'\n');
            QVERIFY2(faults.contains(qtBreak), qPrintable(qtWrapped.join(QStringLiteral(" | ")) + u'\n' + faults));
        });
    }

    // The breaking itself, in a width as wide as a ruler text: only between words and terms; a
    // piece wider than the width, which no line can hold, is broken anywhere and said so.
    void captionLinesBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ruler");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("fits");
        QTest::newRow("terms stay whole, with their kana")
            << "フォルダに[Ban.txt]が存在しません。"
            << "フォルダに[Ban.tx" << QStringList{"フォルダに", "[Ban.txt]が", "存在しません。"} << true;
        QTest::newRow("numbers stay whole")
            << "現勝率 6.01 近勝率 45.5％"
            << "現勝率 6.0" << QStringList{"現勝率", "6.01", "近勝率", "45.5％"} << true;
        QTest::newRow("kana stay with their word")
            << "又は、自分で名前を付けた"
            << "又は、自分で名前" << QStringList{"又は、自分で", "名前を付けた"} << true;
        QTest::newRow("a remark wraps inside")
            << "戻し使用可能にします（現在のデータは消去されます）"
            << "戻し使用可能にします（" << QStringList{"戻し使用可能にします", "（現在のデータは", "消去されます）"}
            << true;
        QTest::newRow("blanks at a break are left out, leading ones and line breaks kept")
            << "  保存します    [CSV]\n\nファイル"
            << "  保存します  [C" << QStringList{"  保存します", "[CSV]", "", "ファイル"} << true;
        QTest::newRow("a verb joined to a verb stem stays whole")
            << "[閉じる]か[Esc]で、この行を取り消します"
            << "[閉じる]か[Esc]で、この行を取り" << QStringList{"[閉じる]か[Esc]で、この行を", "取り消します"} << true;
        QTest::newRow("so in a remark") << "を読み込めませんでした（読み書きできませんでした）"
                                        << "を読み込めませんでした（読み書"
                                        << QStringList{"を読み込めませんでした", "（読み書きできませんでした）"}
                                        << true;
        QTest::newRow("kana after blanks go with the word after them")
            << "[新春杯三日目]等　　　　　を指定してください"
            << "[新春杯三日目]等　　　　　を指定" << QStringList{"[新春杯三日目]等", "を指定してください"} << true;
        QTest::newRow("a piece wider than the line") << "[ABCDEFGHIJ]です"
                                                     << "[ABCDE" << QStringList{"[ABCDE", "FGHIJ]", "です"} << false;
    }
    void captionLinesBreakBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, ruler);
        QFETCH(QStringList, lines);
        QFETCH(bool, fits);
        const QFontMetricsF metrics(jpFont(12));
        QStringList got;
        QCOMPARE(captionLines(text, metrics, metrics.horizontalAdvance(ruler), &got), fits);
        QCOMPARE(got, lines);
        for (const QString& line : got)
            QVERIFY(metrics.horizontalAdvance(line) <= metrics.horizontalAdvance(ruler));
        if (fits)
            QCOMPARE(wrapFaults(text, got), QStringList());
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

    // A word that two lines would hold only broken stays on one line, in a smaller font; given room
    // to break between words, the label breaks there in its full font.
    void aWordThatCannotBreakShrinksInstead()
    {
        QWidget w;
        FitLabel* l = makeLabel(&w, QStringLiteral("Label2"), QStringLiteral("使用可能"), 120, 120, 1200, 1200,
                                colours::yellow, colours::blue, 18);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.repaint();
        QCOMPARE(l->shownText(), QStringLiteral("使用可能"));
        QVERIFY(l->font().pointSizeF() < 18);
        QCOMPARE(labelOverflow(l), QString());
        l->setText(QStringLiteral("使用を可能に"));
        w.repaint();
        QCOMPARE(l->shownText(), QStringLiteral("使用を\n可能に"));
        QCOMPARE(l->font().pointSizeF(), 18.0);
        QCOMPARE(labelOverflow(l), QString());
    }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
