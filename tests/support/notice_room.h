#pragma once

// Whether a notice has the room to be read: its whole text is drawn, at the size the notice was
// made with, or as large as the widest piece that may not be broken (a file's path in its
// brackets) allows: one step larger, some piece would not fit the notice's width.

#include "common/screens/widgets.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

inline QString noticeRoomFault(const FitLabel* label, double designPoints)
{
    if (QString(label->shownText()).remove(u'\n') != QString(label->text()).remove(u'\n'))
        return QStringLiteral("draws \"%1\" for \"%2\"").arg(label->shownText(), label->text());
    const double points = label->font().pointSizeF();
    if (points >= designPoints)
        return {};
    QFont larger = label->font();
    larger.setPointSizeF(points + 0.75);
    QStringList lines;
    if (!captionLines(label->text(), QFontMetricsF(larger), label->contentsRect().width(), &lines))
        return {};
    return QStringLiteral("shrunk to %1 pt in %2x%3 px, though its pieces fit at %4 pt")
        .arg(points)
        .arg(label->width())
        .arg(label->height())
        .arg(larger.pointSizeF());
}
