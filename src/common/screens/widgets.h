#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>

#include <functional>
#include <initializer_list>

// Places and sizes are given in twips: 1440 an inch, at the screen's logical dots per inch
// (15 twips a pixel at 96).
int twips(int value);
QRect twipsRect(int left, int top, int width, int height);
void placeTwips(QWidget* w, int left, int top, int width, int height);
// The inverse, for tests and for widths read back from a grid.
int pixelsToTwips(int pixels);

// Bold "ＭＳ Ｐゴシック" or its stand-ins, in points.
QFont jpFont(double points, bool bold = true);

namespace colours {
inline const QColor blue{0, 0, 255};
inline const QColor red{255, 0, 0};
inline const QColor darkRed{192, 0, 0};
inline const QColor yellow{255, 255, 0};
inline const QColor lightCyan{128, 255, 255};
inline const QColor cyan{0, 255, 255};
inline const QColor lightGreen{128, 255, 128};
inline const QColor green{0, 255, 0};
inline const QColor white{255, 255, 255};
inline const QColor black{0, 0, 0};
inline const QColor orange{255, 128, 0};
inline const QColor darkOrange{224, 96, 0};
inline const QColor lightOrange{255, 192, 128};
inline const QColor maroon{128, 0, 0};
inline const QColor brown{128, 64, 0};
inline const QColor olive{128, 128, 0};
inline const QColor navy{0, 0, 128};
inline const QColor teal{0, 192, 192};
inline const QColor lightYellow{255, 255, 128};
inline const QColor lightGrey{224, 224, 224};
inline const QColor darkBrown{64, 32, 0};
} // namespace colours

// Colours are kept in the palette, so tests read them back from it: for labels and screens
// QPalette::Window (background) and WindowText; for text boxes QPalette::Base and Text;
// for buttons QPalette::Button and ButtonText.
void setBackground(QWidget* w, const QColor& background);
void setColours(QWidget* w, const QColor& text, const QColor& background);
QColor backgroundOf(const QWidget* w);
QColor textColourOf(const QWidget* w);
// Whether the roles are the same colours in an active window as in an inactive one: a widget that
// paints with these alone looks the same either way, and need not be painted again when its
// window is activated or deactivated.
bool alikeActiveOrNot(const QPalette& palette, std::initializer_list<QPalette::ColorRole> roles);
// For a widget that looks the same in an active window as in an inactive one: passes a window's
// activation or deactivation on to its child widgets, as QWidget does, without painting the widget
// again. False for any other event, which the widget handles as usual.
bool passOnActivation(QWidget* w, QEvent* event, std::initializer_list<QPalette::ColorRole> roles);

// Where a caption may wrap: after a run of blanks, after 。、・，！？, before and after a bracketed
// term or a remark in parentheses, and where a Japanese phrase begins: a kanji, katakana, Latin or
// number word after the kana that end a word ("名前を|付けた"), or a kanji or katakana word after a
// Latin word or a number. Kana with no word before them go with the word after them, and the one
// kana of a verb stem with the verb that joins it ("取り消し", "読み込み"). Never inside
// a term in brackets ("[Ban.txt]"), a word or a number, before closing punctuation or kana that
// belong to the word before, or after an opening bracket; a remark in parentheses wraps inside as
// the text around it. Line breaks in the text always break. The lines, with the blanks at each
// break left out, are each no wider than the width where the pieces between breaks allow; false
// when a piece is wider, which is then broken anywhere so that nothing is cut off.
// With `sentencesWhole`, a sentence (up to 。！？) that one line holds but the rest of the current
// line does not begins a line of its own.
bool captionLines(const QString& text, const QFontMetricsF& metrics, qreal width, QStringList* lines,
                  bool sentencesWhole = false);

// A text as shown in a rectangle: the largest font, up to the given one, in which it fits when
// drawn with the flags (alignment; word wrap by captionLines), and the text with the line breaks
// it is drawn with. The font shrinks in steps of 0.75 points, to 6 points at the least. Lines set
// one em apart take that height each, not the font's own line height.
struct FittedText {
    QFont font;
    QString shown;
};
FittedText fittedText(const QFont& font, const QString& text, const QRect& room, int flags, bool oneEmApart = false,
                      bool sentencesWhole = false);

// The smallest size the screens give a text: no notice is shown smaller.
constexpr double kNoticeSmallestPoints = 12;

// A label whose font shrinks, from the size it was given, until its text fits its rectangle,
// whatever text it is given later; places and sizes stay. A word-wrapped label breaks its lines
// by captionLines, not Qt's rule, which breaks Japanese between any two characters.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    explicit FitLabel(QWidget* parent = nullptr);
    // The font at its full size; the label shows it, or a smaller one when the text needs it.
    void setDesignFont(const QFont& font);
    // Sets the font in which the current text fits, and the lines it is drawn in.
    void fitText();
    // The text as drawn: its lines joined by line breaks.
    QString shownText() const { return m_shown; }
    // Sets the lines one em apart from the top, the line height of ＭＳ Ｐゴシック, where the
    // stand-in font has a taller one.
    void setLinesOneEmApart();
    bool linesOneEmApart() const { return m_oneEmApart; }

    // A notice's label: its text is never shown below `smallestPoints`; where it does not fit the
    // label's place at that size, the label grows within `bounds` (in its parent, holding the
    // place): first taller, then as wide as the bounds. A sentence that a line of the bounds'
    // width could hold is not broken where growing keeps it whole. An empty text, or one that
    // fits, gives the label its own place back.
    void setRoomToGrow(const QRect& bounds, double smallestPoints);
    // Sets the text (as QLabel does) and, for a label with room to grow, the place it needs.
    void setText(const QString& text);
    // The height in which the text fits at the given width and size (the design size when 0),
    // or 0 when some piece of it is wider than the width.
    int heightFor(int width, double points = 0) const;
    double smallestPoints() const { return m_smallest; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textRoom() const;
    void takeRoom();

    QFont m_designFont;
    QRect m_place;
    QRect m_bounds;
    double m_smallest = 0;
    double m_grownPoints = 0;
    QString m_shown;
    bool m_oneEmApart = false;
    // What the shown text and font were fitted for; a paint with the same fits nothing again.
    QString m_fittedText;
    QSize m_fittedRoom;
    int m_fittedFlags = -1;
};

// A label that acts on a click and never takes the focus.
class ClickableLabel : public FitLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);
signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A label, placed in twips, with its colours and font; word-wrapped.
FitLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height,
                    const QColor& textColour, const QColor& background, double points = 14.25,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
ClickableLabel* makeClickableLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                                   int width, int height, const QColor& textColour, const QColor& background,
                                   double points = 14.25, Qt::Alignment align = Qt::AlignCenter);
// A plain coloured rectangle without caption (focus frames, land on the map).
QLabel* makeRectangle(QWidget* parent, const QString& name, int left, int top, int width, int height,
                      const QColor& colour);
// A button that clicks on Enter while it has the focus; "&" marks its access key.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                        int height, double points = 14.25);

// The key press of a text box as its handler sees it: the character code of a key that types a
// character (Enter 13, Backspace 8, Escape 27, Ctrl+V 22, others their character). A handler that
// returns true swallows the key. Keys that type no character (arrows, Delete, Tab) pass unseen.
using KeyPressHandler = std::function<bool(int code)>;
int keyPressCode(const class QKeyEvent* event);

// A one-line text box with a key-press hook and focus hooks. Text that is not typed key by key
// (pasted, dropped, composed by the input method) goes through the hook as well, character by
// character, so what the hook swallows never reaches the box.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    KeyPressHandler onKeyPress;
    // The hook swallows control characters, Ctrl+V among them: the context menu offers no paste.
    bool swallowsControlKeys = false;
    // Inserts text at the cursor as if its characters were typed one after the other; line
    // breaks, which a one-line box never holds, are dropped.
    void typeThroughKeyRule(const QString& text);
signals:
    void gotFocus();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A multi-line text box with the same hooks; Enter types a line break unless the hook swallows it.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget* parent = nullptr);
    KeyPressHandler onKeyPress;
    int maxLength = 0; // 0: no limit
    QString text() const { return toPlainText(); }
    void setText(const QString& text);
signals:
    void gotFocus();
    void lostFocus();
    void textChangedByUser();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Pasted and dropped text goes through the key-press hook, character by character.
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

TextBox* makeTextBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                     const QColor& textColour, const QColor& background, double points = 18,
                     Qt::Alignment align = Qt::AlignCenter);
