#include "common/screens/widgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>

#include <algorithm>
#include <vector>

namespace {
double logicalDpi()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInch();
    return 96.0;
}
} // namespace

int twips(int value)
{
    return int(std::lround(value * logicalDpi() / 1440.0));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

int pixelsToTwips(int pixels)
{
    return int(std::lround(pixels * 1440.0 / logicalDpi()));
}

QFont jpFont(double points, bool bold)
{
    // The first of the families that is installed, found once: each family of the list that is
    // not there would cost a lookup of its fallbacks at every size a font is loaded in.
    static const QStringList families = [] {
        const QStringList wanted{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                 QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
        for (const QString& family : wanted) {
            if (QFontDatabase::hasFamily(family))
                return QStringList{family};
        }
        return wanted;
    }();
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {
// Text boxes and grids paint their inside with Base; everything else with Window.
bool showsBase(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}
} // namespace

void setBackground(QWidget* w, const QColor& background)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    // A screen's colour is not its boxes' or buttons' colour: only a box takes Base, only a
    // button takes Button, so the controls on a coloured screen keep their own.
    if (showsBase(w))
        p.setColor(QPalette::Base, background);
    if (qobject_cast<QAbstractButton*>(w))
        p.setColor(QPalette::Button, background);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setColours(QWidget* w, const QColor& text, const QColor& background)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    w->setPalette(p);
    setBackground(w, background);
}

QColor backgroundOf(const QWidget* w)
{
    if (showsBase(w))
        return w->palette().color(QPalette::Base);
    return w->palette().color(QPalette::Window);
}

QColor textColourOf(const QWidget* w)
{
    if (showsBase(w))
        return w->palette().color(QPalette::Text);
    return w->palette().color(QPalette::WindowText);
}

bool alikeActiveOrNot(const QPalette& palette, std::initializer_list<QPalette::ColorRole> roles)
{
    return std::all_of(roles.begin(), roles.end(), [&palette](QPalette::ColorRole role) {
        return palette.brush(QPalette::Active, role) == palette.brush(QPalette::Inactive, role);
    });
}

bool passOnActivation(QWidget* w, QEvent* event, std::initializer_list<QPalette::ColorRole> roles)
{
    if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
        return false;
    if (!alikeActiveOrNot(w->palette(), roles))
        return false;
    for (QObject* child : w->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible() && !widget->isWindow())
            QCoreApplication::sendEvent(widget, event);
    }
    return true;
}

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

// The brackets of a term ("[Ban.txt]", "「新春杯」"), which is never broken, and the parentheses
// of a remark, which wraps as the text around it does.
constexpr char16_t kOpeners[] = u"[{［｛「『【〔〈《";
constexpr char16_t kClosers[] = u"]}］｝」』】〕〉》";
constexpr char16_t kParenOpeners[] = u"(（";
constexpr char16_t kParenClosers[] = u")）";
// What may not begin a line: closing brackets and punctuation, the long vowel mark, small kana,
// the signs that follow a number.
constexpr char16_t kNoLineStart[] =
    u")]}）］｝」』】〕〉》、。，．・：；？！,.:;?!%％ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
// After these a line may end.
constexpr char16_t kBreakAfter[] = u"。、・，！？：；";

bool isOneOf(QChar c, const char16_t* set)
{
    for (; *set; ++set)
        if (c.unicode() == *set)
            return true;
    return false;
}

enum class WordKind { Other, Hiragana, KanjiKatakana, LatinOrNumber };

WordKind wordKind(QChar c)
{
    const QChar::Script script = c.script();
    if (script == QChar::Script_Hiragana)
        return WordKind::Hiragana;
    if (script == QChar::Script_Han || script == QChar::Script_Katakana || c == QChar(0x30FC) || c == QChar(0x3005))
        return WordKind::KanjiKatakana;
    if (c.isDigit() || (c.isLetter() && script == QChar::Script_Latin) || c == u'%' || c == QChar(0xFF05))
        return WordKind::LatinOrNumber;
    return WordKind::Other;
}

// The kana that end the stem of a verb where another verb may join it (its い or え sound):
// "取り|消す", "読み|込む", "付け|加える" are one word each.
constexpr char16_t kStemEnds[] = u"いきぎしじちぢひびぴみりえけげせぜべぺめれ";

// Whether a Japanese phrase may begin at `i`: a word in kanji, katakana, Latin letters or digits
// after the kana that end the phrase before it ("表示された|全て", "名前を|付けた"), or a kanji or
// katakana word after a Latin word or a number ("Ｏ.ＯＯ|ボート"). Kana after a word belong to it
// ("又は", "データを"), and so do kanji after kanji: Japanese written without blanks shows no
// other word boundaries. Kana end a phrase only after a word of their own, and a single kana after
// a kanji that ends a verb stem does not: "取り消します", "読み込めません" stay whole.
bool beginsPhrase(const QString& text, qsizetype i)
{
    const WordKind a = wordKind(text[i - 1]);
    const WordKind b = wordKind(text[i]);
    if (a == WordKind::LatinOrNumber)
        return b == WordKind::KanjiKatakana;
    if (a != WordKind::Hiragana || (b != WordKind::KanjiKatakana && b != WordKind::LatinOrNumber))
        return false;
    qsizetype kana = i - 1;
    while (kana > 0 && wordKind(text[kana - 1]) == WordKind::Hiragana)
        --kana;
    // Kana that open the text or follow a blank, a sign or an opening bracket are no phrase of
    // their own: they go with the word after them ("　を|指定" stays whole).
    if (kana == 0)
        return false;
    const QChar word = text[kana - 1];
    if (wordKind(word) == WordKind::Other && !isOneOf(word, kClosers) && !isOneOf(word, kParenClosers))
        return false;
    return !(kana == i - 1 && word.script() == QChar::Script_Han && isOneOf(text[i - 1], kStemEnds));
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// What ends a file's path written in a text: a line break, a wide blank, closing brackets and the
// punctuation of the text around it. ASCII parentheses and brackets end it only when the path
// opened none ("Kiryu(01)" is a folder's name).
bool endsPath(const QString& text, qsizetype i, int openParens, int openBrackets)
{
    const QChar c = text[i];
    if (c == u'\n' || c == u'\t' || c == QChar(0x3000) || isOneOf(c, kBreakAfter))
        return true;
    if (c == u')')
        return openParens == 0;
    if (c == u']')
        return openBrackets == 0;
    return c != u'(' && c != u'[' && (isOneOf(c, kClosers) || isOneOf(c, kParenClosers) || isOneOf(c, kOpeners));
}

// The files' paths in a text: from a separator or a drive ("C:\") that no word runs into, up to
// where the path ends; a blank belongs to it when another separator follows before the path ends
// ("C:\Program Files\Ban.mdb"). A path holds two separators at least. For each position of the
// text: 0 outside a path, 1 inside it, 2 inside it right after a separator, where a line may begin.
std::vector<char> pathPlaces(const QString& text)
{
    const qsizetype n = text.size();
    std::vector<char> places(size_t(n), 0);
    for (qsizetype i = 0; i < n;) {
        const bool free = i == 0 || !(isAsciiLetterOrDigit(text[i - 1]) || text[i - 1] == u'.' || text[i - 1] == u'_' ||
                                      text[i - 1] == u'-' || isSeparator(text[i - 1]));
        const bool drive =
            i + 2 < n && isAsciiLetterOrDigit(text[i]) && text[i + 1] == u':' && isSeparator(text[i + 2]);
        if (!free || !(isSeparator(text[i]) || drive)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        int separators = 0;
        int parens = 0;
        int brackets = 0;
        while (end < n && !endsPath(text, end, parens, brackets)) {
            const QChar c = text[end];
            if (c == u' ') {
                qsizetype k = end;
                while (k < n && text[k] == u' ')
                    ++k;
                while (k < n && text[k] != u' ' && !isSeparator(text[k]) && !endsPath(text, k, parens, brackets))
                    ++k;
                if (k >= n || !isSeparator(text[k]))
                    break;
            }
            separators += isSeparator(c);
            parens += c == u'(' ? 1 : c == u')' ? -1 : 0;
            brackets += c == u'[' ? 1 : c == u']' ? -1 : 0;
            ++end;
        }
        while (end > i && text[end - 1] == u' ')
            --end;
        if (separators >= 2) {
            for (qsizetype k = i + 1; k < end; ++k)
                places[size_t(k)] = isSeparator(text[k - 1]) && !isSeparator(text[k]) ? 2 : 1;
        }
        i = std::max(end, i + 1);
    }
    return places;
}

// For each position of a text, whether a line may begin there.
std::vector<bool> lineStarts(const QString& text)
{
    const qsizetype n = text.size();
    // A path breaks after its separators and nowhere else; in a bracketed term it stays whole.
    const std::vector<char> paths = pathPlaces(text);
    // The positions inside a bracketed term, from just after its opening bracket to its closing one.
    std::vector<bool> inside(size_t(n) + 1, false);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < n; ++i) {
        if (isOneOf(text[i], kOpeners)) {
            open.push_back(i);
        } else if (isOneOf(text[i], kClosers) && !open.empty()) {
            for (qsizetype k = open.back() + 1; k <= i; ++k)
                inside[size_t(k)] = true;
            open.pop_back();
        }
    }
    auto opensTerm = [&](qsizetype i) { return isOneOf(text[i], kOpeners) && inside[size_t(i) + 1]; };
    auto closesTerm = [&](qsizetype i) { return isOneOf(text[i], kClosers) && inside[size_t(i)]; };

    std::vector<bool> starts(size_t(n), false);
    for (qsizetype i = 1; i < n; ++i) {
        if (paths[size_t(i)] != 0 && !inside[size_t(i)]) {
            starts[size_t(i)] = paths[size_t(i)] == 2;
            continue;
        }
        const QChar before = text[i - 1];
        const QChar at = text[i];
        if (inside[size_t(i)] || isBlank(at) || isOneOf(at, kNoLineStart) || isOneOf(before, kOpeners) ||
            isOneOf(before, kParenOpeners))
            continue;
        // A bracketed term or a remark is a word: the kana after it belong to it, as to any word.
        const bool closes = closesTerm(i - 1) || isOneOf(before, kParenClosers);
        starts[size_t(i)] = isBlank(before) || isOneOf(before, kBreakAfter) || opensTerm(i) ||
                            isOneOf(at, kParenOpeners) || (closes && wordKind(at) != WordKind::Hiragana) ||
                            beginsPhrase(text, i);
    }
    return starts;
}

QString withoutTrailingBlanks(QString line)
{
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    return line;
}

// Breaks a piece that fits no line after any character, so that nothing is cut off.
void breakAnywhere(const QString& piece, const QFontMetricsF& metrics, qreal width, QStringList* lines)
{
    QString line;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const qsizetype length = piece[i].isHighSurrogate() && i + 1 < piece.size() ? 2 : 1;
        const QString character = piece.mid(i, length);
        i += length - 1;
        if (!line.isEmpty() && metrics.horizontalAdvance(line + character) > width) {
            lines->append(line);
            line.clear();
        }
        line += character;
    }
    if (!line.isEmpty())
        lines->append(line);
}
} // namespace

namespace {
bool endsSentence(QChar c)
{
    return c == u'。' || c == u'！' || c == u'？';
}
} // namespace

bool captionLines(const QString& text, const QFontMetricsF& metrics, qreal width, QStringList* lines,
                  bool sentencesWhole)
{
    lines->clear();
    bool fits = true;
    for (const QString& paragraph : text.split(u'\n')) {
        const std::vector<bool> starts = lineStarts(paragraph);
        const qsizetype n = paragraph.size();
        auto nextStart = [&](qsizetype i) {
            do
                ++i;
            while (i < n && !starts[size_t(i)]);
            return i;
        };
        if (n == 0)
            lines->append(QString());
        for (qsizetype from = 0; from < n;) {
            // As many whole pieces as fit, and at least one.
            qsizetype end = nextStart(from);
            QString line = withoutTrailingBlanks(paragraph.mid(from, end - from));
            while (end < n) {
                const qsizetype next = nextStart(end);
                QString longer = withoutTrailingBlanks(paragraph.mid(from, next - from));
                if (metrics.horizontalAdvance(longer) > width)
                    break;
                if (sentencesWhole && endsSentence(paragraph[end - 1])) {
                    qsizetype last = end;
                    while (last < n && !endsSentence(paragraph[last]))
                        ++last;
                    last = std::min(last + 1, n);
                    const QString sentence = withoutTrailingBlanks(paragraph.mid(end, last - end));
                    if (metrics.horizontalAdvance(sentence) <= width &&
                        metrics.horizontalAdvance(withoutTrailingBlanks(paragraph.mid(from, last - from))) > width)
                        break;
                }
                line = std::move(longer);
                end = next;
            }
            if (metrics.horizontalAdvance(line) > width) {
                fits = false;
                breakAnywhere(line, metrics, width, lines);
            } else {
                lines->append(line);
            }
            from = end;
        }
    }
    return fits;
}

namespace {
FittedText fitFromScratch(const QFont& font, const QString& text, const QRect& room, int flags, bool oneEmApart,
                          bool sentencesWhole)
{
    FittedText fitted{font, text};
    const bool wrap = flags & Qt::TextWordWrap;
    const int drawFlags = flags & ~(Qt::TextWordWrap | Qt::TextWrapAnywhere);
    constexpr double kSmallest = 6;
    for (;;) {
        bool piecesFit = true;
        QStringList lines{text};
        if (wrap) {
            piecesFit = captionLines(text, QFontMetricsF(fitted.font), room.width(), &lines, sentencesWhole);
            fitted.shown = lines.join(u'\n');
        }
        QSize need = QFontMetrics(fitted.font).boundingRect(room, drawFlags, fitted.shown).size();
        if (oneEmApart)
            need.setHeight(int(lines.size()) * QFontInfo(fitted.font).pixelSize());
        if ((piecesFit && need.width() <= room.width() && need.height() <= room.height()) ||
            fitted.font.pointSizeF() <= kSmallest)
            return fitted;
        fitted.font.setPointSizeF(std::max(kSmallest, fitted.font.pointSizeF() - 0.75));
    }
}
} // namespace

FittedText fittedText(const QFont& font, const QString& text, const QRect& room, int flags, bool oneEmApart,
                      bool sentencesWhole)
{
    if (text.isEmpty() || room.isEmpty())
        return FittedText{font, text};
    // Windows made anew show the same texts in the same places each time: a fit is measured once
    // for a font, screen resolution, text, room and flags.
    static QHash<QString, FittedText> fits;
    const QString key = font.key() + u'|' + QString::number(logicalDpi()) + u'|' + QString::number(room.width()) +
                        u'x' + QString::number(room.height()) + u'|' + QString::number(flags) +
                        (oneEmApart ? u'e' : u'-') + (sentencesWhole ? u's' : u'-') + text;
    if (const auto known = fits.constFind(key); known != fits.constEnd())
        return *known;
    if (fits.size() >= 4096)
        fits.clear();
    return *fits.insert(key, fitFromScratch(font, text, room, flags, oneEmApart, sentencesWhole));
}

FitLabel::FitLabel(QWidget* parent) : QLabel(parent), m_designFont(font()) {}

void FitLabel::setDesignFont(const QFont& font)
{
    m_designFont = font;
    m_fittedFlags = -1;
    setFont(font);
    fitText();
}

QRect FitLabel::textRoom() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void FitLabel::setLinesOneEmApart()
{
    m_oneEmApart = true;
    m_fittedFlags = -1;
    fitText();
    update();
}

void FitLabel::setText(const QString& text)
{
    QLabel::setText(text);
    takeRoom();
    fitText();
}

void FitLabel::setRoomToGrow(const QRect& bounds, double smallestPoints)
{
    m_place = geometry();
    m_bounds = bounds.united(m_place);
    m_smallest = smallestPoints;
    takeRoom();
    fitText();
}

int FitLabel::heightFor(int width, double points) const
{
    QFont font = m_designFont;
    if (points > 0)
        font.setPointSizeF(points);
    const QSize frame = size() - textRoom().size();
    const int inner = width - frame.width();
    QStringList lines{text()};
    if (wordWrap() && !captionLines(text(), QFontMetricsF(font), inner, &lines, !m_bounds.isNull()))
        return 0;
    const int drawFlags = int(alignment()) & ~int(Qt::TextWordWrap);
    const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, inner, 1 << 20), drawFlags, lines.join(u'\n'));
    if (need.width() > inner)
        return 0;
    return (m_oneEmApart ? int(lines.size()) * QFontInfo(font).pixelSize() : need.height()) + frame.height();
}

namespace {
// The sentences of a text (up to and with 。！？ or a line break), without the blanks at their ends.
QStringList sentencesOf(const QString& text)
{
    QStringList sentences;
    QString sentence;
    for (const QChar c : text) {
        if (c != u'\n')
            sentence += c;
        if (c == u'\n' || c == u'。' || c == u'！' || c == u'？') {
            sentences << sentence.trimmed();
            sentence.clear();
        }
    }
    sentences << sentence.trimmed();
    sentences.removeAll(QString());
    return sentences;
}
} // namespace

// The place in which the text fits at the largest size down to the smallest: the label's own,
// taller, or as wide as the bounds; a place that breaks no sentence a line could hold whole is
// taken first. Where none is found the bounds are taken, and the text shrinks in them.
void FitLabel::takeRoom()
{
    if (m_bounds.isNull())
        return;
    m_grownPoints = 0;
    m_fittedFlags = -1;
    QRect chosen = m_place;
    if (!text().isEmpty()) {
        chosen = m_bounds;
        const int wrapFlags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QSize frame = size() - textRoom().size();
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (double points = m_designFont.pointSizeF(); points >= m_smallest - 1e-6 && !found; points -= 0.75) {
                QFont font = m_designFont;
                font.setPointSizeF(points);
                const QFontMetricsF metrics(font);
                QStringList whole;
                if (pass == 0) {
                    for (const QString& s : sentencesOf(text())) {
                        if (metrics.horizontalAdvance(s) <= m_bounds.width() - frame.width())
                            whole << s;
                    }
                }
                for (const int width : {m_place.width(), m_bounds.width()}) {
                    const int need = heightFor(width, points);
                    if (need == 0 || need > m_bounds.height())
                        continue;
                    if (!whole.isEmpty()) {
                        const FittedText fitted =
                            fittedText(font, text(), QRect(0, 0, width - frame.width(), need - frame.height()),
                                       wrapFlags, m_oneEmApart, true);
                        const QStringList lines = fitted.shown.split(u'\n');
                        const bool broken = std::any_of(whole.begin(), whole.end(), [&](const QString& s) {
                            return std::none_of(lines.begin(), lines.end(),
                                                [&](const QString& line) { return line.contains(s); });
                        });
                        if (broken)
                            continue;
                    }
                    const int left = width == m_place.width() ? m_place.left() : m_bounds.left();
                    const int height = std::max(m_place.height(), need);
                    const int top = std::clamp(m_place.top(), m_bounds.top(), m_bounds.bottom() + 1 - height);
                    chosen = QRect(left, top, width, height);
                    m_grownPoints = points;
                    found = true;
                    break;
                }
            }
        }
    }
    if (chosen != geometry())
        setGeometry(chosen);
}

void FitLabel::fitText()
{
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect room = textRoom();
    if (flags == m_fittedFlags && room.size() == m_fittedRoom && text() == m_fittedText)
        return;
    m_fittedFlags = flags;
    m_fittedRoom = room.size();
    m_fittedText = text();
    // A label that grew for its text shows it at the size it grew for.
    QFont design = m_designFont;
    if (m_grownPoints > 0)
        design.setPointSizeF(m_grownPoints);
    const FittedText fitted = fittedText(design, text(), room, flags, m_oneEmApart, !m_bounds.isNull());
    m_shown = fitted.shown;
    if (!text().isEmpty() && fitted.font != font())
        setFont(fitted.font);
}

void FitLabel::paintEvent(QPaintEvent*)
{
    fitText(); // the text may have changed since the last paint
    // Drawn as QLabel draws plain text, with the lines broken here.
    QPainter painter(this);
    drawFrame(&painter);
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment())) & ~int(Qt::TextWordWrap);
    const QRect room = textRoom();
    if (!m_oneEmApart) {
        style()->drawItemText(&painter, room, align, palette(), isEnabled(), m_shown, foregroundRole());
        return;
    }
    const int em = QFontInfo(font()).pixelSize();
    const QStringList lines = m_shown.split(u'\n');
    const int lineAlign = (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect line(room.left(), room.top() + int(i) * em, room.width(), QFontMetrics(font()).height());
        style()->drawItemText(&painter, line, lineAlign, palette(), isEnabled(), lines[i], foregroundRole());
    }
}

void FitLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitText();
}

ClickableLabel::ClickableLabel(QWidget* parent) : FitLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

namespace {
void styleLabel(FitLabel* l, const QString& name, const QString& text, int left, int top, int width, int height,
                const QColor& textColour, const QColor& background, double points, Qt::Alignment align)
{
    l->setObjectName(name);
    l->setText(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setFocusPolicy(Qt::NoFocus);
    setColours(l, textColour, background);
    placeTwips(l, left, top, width, height);
    l->setDesignFont(jpFont(points));
}
} // namespace

FitLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height,
                    const QColor& textColour, const QColor& background, double points, Qt::Alignment align)
{
    auto* l = new FitLabel(parent);
    styleLabel(l, name, text, left, top, width, height, textColour, background, points, align);
    return l;
}

ClickableLabel* makeClickableLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                                   int width, int height, const QColor& textColour, const QColor& background,
                                   double points, Qt::Alignment align)
{
    auto* l = new ClickableLabel(parent);
    styleLabel(l, name, text, left, top, width, height, textColour, background, points, align);
    return l;
}

QLabel* makeRectangle(QWidget* parent, const QString& name, int left, int top, int width, int height,
                      const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFocusPolicy(Qt::NoFocus);
    setBackground(l, colour);
    placeTwips(l, left, top, width, height);
    return l;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                        int height, double points)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(true);
    b->setFocusPolicy(Qt::StrongFocus);
    // A font standing in for ＭＳ Ｐゴシック may run wider than it: shrink a caption until it fits,
    // so that no caption is cut off.
    QString shown = caption;
    shown.remove(QLatin1Char('&'));
    QFont font = jpFont(points);
    const int room = twips(width) - 10;
    while (font.pointSizeF() > 8 && QFontMetrics(font).horizontalAdvance(shown) > room)
        font.setPointSizeF(font.pointSizeF() - 0.75);
    b->setFont(font);
    placeTwips(b, left, top, width, height);
    return b;
}

int keyPressCode(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return -1;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_V)
        return 22; // the paste key types its control character, which a key rule may swallow
    if (mods)
        return -1;
    const QString text = event->text();
    if (text.isEmpty() || text[0].unicode() == 127)
        return -1;
    return text[0].unicode();
}

namespace {
constexpr int kPasteKey = 22;

// Hands the characters of a text to a key-press hook one after the other, as if each were typed,
// and inserts each one the hook does not swallow before the next is handed over (a rule may act
// on the box, as the blank that empties it). Line breaks are dropped when the box is one line.
void typeEach(const KeyPressHandler& onKeyPress, const QString& text, bool oneLine,
              const std::function<void(const QString&)>& insert)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        int code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = int(QChar::surrogateToUcs4(text[i], text[i + 1]));
            length = 2;
        }
        const QString character = text.mid(i, length);
        i += length - 1;
        if (oneLine && (code == u'\r' || code == u'\n'))
            continue;
        if (onKeyPress && onKeyPress(code))
            continue;
        insert(character);
    }
}
} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::typeThroughKeyRule(const QString& text)
{
    typeEach(onKeyPress, text, true, [this](const QString& c) { insert(c); });
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    const int code = keyPressCode(event);
    if (code >= 0 && onKeyPress && onKeyPress(code)) {
        event->accept();
        return;
    }
    if (code == 13) {
        event->accept(); // a one-line box types nothing for Enter
        return;
    }
    if (onKeyPress && event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            typeThroughKeyRule(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (onKeyPress && !event->commitString().isEmpty()) {
        typeThroughKeyRule(event->commitString());
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    if (onKeyPress) {
        // The standard menu's paste entry, known by its text (the key follows a tab).
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction* action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0) != pasteText)
                continue;
            action->setObjectName(QStringLiteral("edit-paste"));
            if (swallowsControlKeys) {
                menu->removeAction(action);
                delete action;
            } else {
                action->disconnect(this);
                connect(action, &QAction::triggered, this,
                        [this] { typeThroughKeyRule(QGuiApplication::clipboard()->text()); });
            }
            break;
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBox::dropEvent(QDropEvent* event)
{
    // Text dragged within the box has passed the rule already; text from elsewhere goes through it.
    if (!onKeyPress || isReadOnly() || event->source() == this || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    typeThroughKeyRule(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the desktop has one.
    if (onKeyPress && event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection() && rect().contains(event->position().toPoint())) {
        deselect();
        typeThroughKeyRule(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit gotFocus();
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit lostFocus();
}

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (maxLength > 0 && toPlainText().size() > maxLength) {
            QString t = toPlainText().left(maxLength);
            const QSignalBlocker block(this);
            setPlainText(t);
            moveCursor(QTextCursor::End);
        }
        emit textChangedByUser();
    });
}

void MultiLineBox::setText(const QString& text)
{
    setPlainText(text);
}

void MultiLineBox::keyPressEvent(QKeyEvent* event)
{
    const int code = keyPressCode(event);
    if (code >= 0 && onKeyPress && onKeyPress(code)) {
        event->accept();
        return;
    }
    if (code >= 32 && maxLength > 0 && toPlainText().size() >= maxLength && !textCursor().hasSelection()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (onKeyPress && !event->commitString().isEmpty()) {
        typeEach(onKeyPress, event->commitString(), false, [this](const QString& c) { insertPlainText(c); });
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MultiLineBox::insertFromMimeData(const QMimeData* source)
{
    if (!onKeyPress || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    typeEach(onKeyPress, source->text(), false, [this](const QString& c) { insertPlainText(c); });
}

void MultiLineBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    emit gotFocus();
}

void MultiLineBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit lostFocus();
}

TextBox* makeTextBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                     const QColor& textColour, const QColor& background, double points, Qt::Alignment align)
{
    auto* t = new TextBox(parent);
    t->setObjectName(name);
    t->setAlignment(align);
    t->setFont(jpFont(points));
    setColours(t, textColour, background);
    placeTwips(t, left, top, width, height);
    return t;
}
