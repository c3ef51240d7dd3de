/*
 * Paints the pictures of the start-up and terms screens. A Picture draws its frame, clips to its
 * contents rectangle and hands that rectangle to its drawing function, so each drawing in the
 * pictures namespace scales from the rectangle it gets. drawTitle and drawBoat share drawWaves for
 * their water, and drawBoat takes its hull colour from laneColour. drawTerms stacks the heading
 * and then the paragraphs that termsLines has broken and cached, each placed below the rectangle
 * the text before it used.
 */
#include "navigation/screens/pictures.h"

#include "common/screens/widgets.h"

#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

Picture::Picture(QWidget* parent, const QString& name, Drawing drawing, bool bordered)
    : QFrame(parent), m_drawing(std::move(drawing))
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    if (bordered)
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

bool Picture::event(QEvent* event)
{
    // Activation events go to passOnActivation with the palette roles the frame paints in. When it
    // takes the event, true is returned and QFrame never sees it.
    if (passOnActivation(this, event,
                         {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Button, QPalette::Light,
                          QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow}))
        return true;
    return QFrame::event(event);
}

void Picture::paintEvent(QPaintEvent* event)
{
    // The frame is drawn first, so the drawing, clipped to contentsRect, cannot paint over a
    // sunken border.
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect inside = contentsRect();
    p.setClipRect(inside);
    // A picture made with an empty function shows only its frame.
    if (m_drawing)
        m_drawing(p, inside);
}

void Picture::mousePressEvent(QMouseEvent* event)
{
    // An accepted mouse event is not passed on to the parent widget. Release and double-click
    // below do the same, so a double-click on a picture never reaches the screen's own handler.
    event->accept();
}
void Picture::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
void Picture::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

namespace pictures {

namespace {
const QColor kWater{40, 120, 200};
const QColor kDeepWater{10, 40, 110};
const QColor kLaneGreen{0, 150, 60};

void drawWaves(QPainter& p, const QRect& r, int rows, const QColor& colour)
{
    p.save();
    // The pen widens with the height: 1 pixel up to a 60-pixel rectangle, 2 pixels at 120.
    p.setPen(QPen(colour, qMax(1.0, r.height() / 60.0)));
    // There are eight waves across. At a width of 160 the step is 20, and each wave's control
    // points lie 20/6, about 3.3 pixels, above and below its line.
    const double step = r.width() / 8.0;
    for (int row = 0; row < rows; ++row) {
        // Rows are centred in equal bands. With 2 rows and a height of 40, the lines run at top+10
        // and top+30.
        const double y = r.top() + r.height() * (row + 0.5) / rows;
        QPainterPath wave;
        wave.moveTo(r.left(), y);
        for (double x = r.left(); x < r.right(); x += step) {
            // Each pass draws one whole wave: a crest over the first half step and a trough over
            // the second.
            wave.quadTo(x + step / 4, y - step / 6, x + step / 2, y);
            wave.quadTo(x + 3 * step / 4, y + step / 6, x + step, y);
        }
        p.drawPath(wave);
    }
    p.restore();
}
} // namespace

void drawTitle(QPainter& p, const QRect& r)
{
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, kDeepWater);
    sky.setColorAt(1, kWater);
    p.fillRect(r, sky);
    // The waves fill only the bottom quarter of the title, in two rows of translucent white.
    drawWaves(p, QRect(r.left(), r.top() + r.height() * 3 / 4, r.width(), r.height() / 4), 2,
              QColor(255, 255, 255, 140));

    // Both font sizes are fractions of the picture's height, so the title scales with its
    // rectangle.
    QFont name = jpFont(r.height() / 9.0);
    name.setItalic(true);
    p.setFont(name);
    p.setPen(colours::white);
    p.drawText(QRect(r.left(), r.top() + r.height() / 10, r.width(), r.height() / 3), Qt::AlignCenter,
               QStringLiteral("Corvaline"));

    p.setFont(jpFont(r.height() / 16.0));
    p.setPen(colours::yellow);
    p.drawText(QRect(r.left(), r.top() + r.height() * 4 / 10, r.width(), r.height() / 3), Qt::AlignCenter,
               QStringLiteral("ボートレース\n番組データベース"));
}

void drawLifeRing(QPainter& p, const QRect& r)
{
    // The 2-pixel inset keeps the outline pen inside the clip.
    const QRectF outer = QRectF(r).adjusted(2, 2, -2, -2);
    // The ring is a square on the shorter side, centred, so an oblong rectangle still gives a
    // round ring.
    const double side = qMin(outer.width(), outer.height());
    const QRectF ring(outer.center().x() - side / 2, outer.center().y() - side / 2, side, side);
    const double hole = side * 0.5;
    const QRectF inner(ring.center().x() - hole / 2, ring.center().y() - hole / 2, hole, hole);
    QPainterPath band;
    band.addEllipse(ring);
    // Two ellipses in one path are filled by QPainterPath's default odd-even rule, so the hole is
    // left unpainted.
    band.addEllipse(inner);
    p.fillPath(band, colours::white);
    // Four red quarters of the band, as on a life ring.
    for (int quarter = 0; quarter < 4; ++quarter) {
        QPainterPath piece;
        piece.moveTo(ring.center());
        // Angles count counter-clockwise from three o'clock. The quarters cover 20–70, 110–160,
        // 200–250 and 290–340 degrees, with 40 degrees of white between them.
        piece.arcTo(ring, quarter * 90 + 20, 50);
        piece.closeSubpath();
        QPainterPath hollow;
        hollow.addEllipse(inner);
        // Each pie slice runs from the centre, so the hole is cut out of it before filling.
        p.fillPath(piece.subtracted(hollow), colours::red);
    }
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    p.drawEllipse(inner);
}

QColor laneColour(int lane)
{
    switch (lane) {
    case 1:
        return colours::white;
    case 2:
        return colours::black;
    case 3:
        return colours::red;
    case 4:
        return colours::blue;
    case 5:
        return colours::yellow;
    default:
        // Any lane other than 1 to 5 gets green, including 6, 0 and negatives.
        return kLaneGreen;
    }
}

void drawBoat(QPainter& p, const QRect& r, int lane)
{
    p.fillRect(r, kWater);
    drawWaves(p, r, 2, QColor(255, 255, 255, 90));

    // The hull points to the right; its stern is square.
    const QRectF hull = QRectF(r).adjusted(r.width() * 0.06, r.height() * 0.22, -r.width() * 0.04, -r.height() * 0.18);
    QPainterPath shape;
    shape.moveTo(hull.left(), hull.top());
    // The top edge runs straight for 72% of the hull. Two quadratic curves then meet at the middle
    // of the right edge to make the bow.
    shape.lineTo(hull.left() + hull.width() * 0.72, hull.top());
    shape.quadTo(hull.right(), hull.top() + hull.height() * 0.2, hull.right(), hull.center().y());
    shape.quadTo(hull.right(), hull.bottom() - hull.height() * 0.2, hull.left() + hull.width() * 0.72, hull.bottom());
    shape.lineTo(hull.left(), hull.bottom());
    shape.closeSubpath();
    const QColor colour = laneColour(lane);
    p.fillPath(shape, colour);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawPath(shape);

    // The racer's helmet and the lane number on the hull.
    const bool darkHull = qGray(colour.rgb()) < 128;
    const double helmet = hull.height() * 0.7;
    p.setBrush(darkHull ? colours::white : colours::black);
    p.drawEllipse(QRectF(hull.left() + hull.width() * 0.42, hull.center().y() - helmet / 2, helmet, helmet));
    // The font never goes below 6, so a very low boat still shows its number.
    p.setFont(jpFont(qMax(6.0, hull.height() * 0.75)));
    p.setPen(darkHull ? colours::white : colours::black);
    // The number sits in the left 40% of the hull; the helmet starts at 42%, so they do not
    // overlap.
    p.drawText(QRectF(hull.left(), hull.top(), hull.width() * 0.4, hull.height()), Qt::AlignCenter,
               QString::number(lane));
}

QStringList termsOfUse()
{
    return {
        QStringLiteral("使用許諾"),
        QStringLiteral("このプログラムを使う前に、次の条件をお読みください。"),
        QStringLiteral("１．このプログラムは、レースの予想を楽しむための道具です。"),
        QStringLiteral("２．取り込んだデータや計算した結果が正しいことは保証しません。"
                       "舟券の購入などは、ご自分の判断と責任で行ってください。"),
        QStringLiteral("３．このプログラムを使ったことで生じた損害について、作者は責任を負いません。"),
        QStringLiteral("４．このプログラムを作者に断りなく改変して配布しないでください。"),
        QStringLiteral("下のボタンを押すと、これらの条件に同意したものとして実行します。"),
    };
}

namespace {
int termsMargin(const QRect& r)
{
    // All terms geometry follows the height. At 237 pixels the margin is 11, and the text area is
    // inset 22 at the sides and 11 at the top and bottom.
    return r.height() / 20;
}
QRect termsArea(const QRect& r)
{
    const int margin = termsMargin(r);
    return r.adjusted(margin * 2, margin, -margin * 2, -margin);
}
QFont termsHeadingFont(const QRect& r)
{
    return jpFont(r.height() / 12.0);
}
QFont termsBodyFont(const QRect& r)
{
    return jpFont(r.height() / 19.0);
}
} // namespace

QList<QStringList> termsLines(const QRect& r)
{
    // Measured once for a picture's size and font: the terms screen is painted more than once as
    // it opens (exposed, then activated), and the measuring is the dearest part of its painting.
    const QFont font = termsBodyFont(r);
    const int width = termsArea(r).width();
    // The cache is shared by every terms picture and lasts until the program ends.
    static QHash<QString, QList<QStringList>> known;
    const QString key = font.key() + u'|' + QString::number(r.height()) + u'|' + QString::number(width);
    // QList is implicitly shared, so returning the cached list is cheap.
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const QStringList paragraphs = termsOfUse();
    const QFontMetricsF metrics(font);
    QList<QStringList> laidOut;
    // Index 0 is the heading. drawTerms draws it alone in its own font, so it is left out of the
    // body lines.
    for (qsizetype i = 1; i < paragraphs.size(); ++i) {
        QStringList lines;
        captionLines(paragraphs[i], metrics, width, &lines);
        laidOut << lines;
    }
    // The cache never holds more than 64 layouts: at 64 it is emptied whole before the new one
    // goes in.
    if (known.size() >= 64)
        known.clear();
    return *known.insert(key, laidOut);
}

void drawTerms(QPainter& p, const QRect& r)
{
    p.fillRect(r, QColor(255, 255, 240));
    const int margin = termsMargin(r);
    QRect area = termsArea(r);

    // The heading is the first item of termsOfUse.
    const QString heading = termsOfUse().first();
    p.setFont(termsHeadingFont(r));
    p.setPen(colours::navy);
    // Each text is laid out once: drawText gives the rectangle it took, as boundingRect would.
    QRect headingRect;
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, heading, &headingRect);
    // The first paragraph starts a full margin below the heading. Paragraphs are then spaced by
    // half a margin, which is 5 pixels at a margin of 11.
    area.setTop(headingRect.bottom() + margin);

    p.setFont(termsBodyFont(r));
    p.setPen(colours::black);
    for (const QStringList& lines : termsLines(r)) {
        const QString text = lines.join(u'\n');
        QRect used;
        // No wrap flag is given, so drawText keeps exactly the breaks termsLines made, joined with
        // newlines.
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop, text, &used);
        area.setTop(used.bottom() + margin / 2);
    }
}

} // namespace pictures
