#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

#include <functional>

class QPainter;

// A picture control: paints itself through a drawing function, takes no focus, and keeps its
// mouse clicks to itself (a click on a picture is not a click on the screen behind it).
class Picture : public QFrame {
    Q_OBJECT
public:
    using Drawing = std::function<void(QPainter&, const QRect&)>;
    Picture(QWidget* parent, const QString& name, Drawing drawing, bool bordered = true);

protected:
    // The drawing has colours of its own: the picture is painted again on its window's activation
    // only when its frame's colours change with it.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Drawing m_drawing;
};

namespace pictures {
// The start-up screen's title picture.
void drawTitle(QPainter& p, const QRect& r);
// A life ring on a transparent ground.
void drawLifeRing(QPainter& p, const QRect& r);
// A racing boat of one lane (1..6) on water, in the lane's colour with its number.
void drawBoat(QPainter& p, const QRect& r, int lane);
QColor laneColour(int lane);
// The terms of use that the terms screen shows as a picture.
QStringList termsOfUse();
// The lines each paragraph of the terms is drawn in, after the heading, in a picture of that
// rectangle: broken by the captions' rule (captionLines), between words and phrases.
QList<QStringList> termsLines(const QRect& r);
void drawTerms(QPainter& p, const QRect& r);
} // namespace pictures
