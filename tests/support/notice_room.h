#pragma once

// Whether a notice has the room to be read: its whole text is drawn, at the size the notice was
// made with, or as large as the widest piece that may not be broken (a file's path in its
// brackets) allows: one step larger, some piece would not fit the notice's width.

#include "common/screens/widgets.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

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

// Whether a notice can be read: it is drawn whole, in no font below the screens' smallest size,
// and the lines it is drawn in fit its box.
inline QString noticeReadFault(const FitLabel* label)
{
    const QString name = label->objectName();
    if (QString(label->shownText()).remove(u'\n') != QString(label->text()).remove(u'\n'))
        return QStringLiteral("%1 draws \"%2\" for \"%3\"").arg(name, label->shownText(), label->text());
    const QFontInfo shown(label->font());
    const int smallestPixels = int(std::lround(kNoticeSmallestPoints * label->logicalDpiY() / 72.0));
    if (label->font().pointSizeF() < kNoticeSmallestPoints || shown.pixelSize() < smallestPixels)
        return QStringLiteral("%1 at %2 pt (%3 px)").arg(name).arg(label->font().pointSizeF()).arg(shown.pixelSize());
    const QRect room = label->contentsRect();
    const QRect need = QFontMetrics(label->font()).boundingRect(room, int(label->alignment()), label->shownText());
    if (need.width() > room.width() || need.height() > room.height())
        return QStringLiteral("%1 needs %2x%3 in %4x%5: %6")
            .arg(name)
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height())
            .arg(label->shownText());
    return {};
}

// Where the lines of a notice break a path other than right after a folder separator.
inline QString pathBreakFault(const FitLabel* label, const QString& path)
{
    const QString text = label->text();
    const qsizetype start = text.indexOf(path);
    if (start < 0)
        return QStringLiteral("no path in \"%1\"").arg(text);
    // The notices hold no blanks, so the lines joined are the text.
    const QStringList lines = label->shownText().split(u'\n');
    if (lines.join(QString()) != text)
        return QStringLiteral("lines \"%1\" are not the text").arg(lines.join(u'|'));
    qsizetype at = 0;
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        at += lines[k].size();
        const bool inPath = at > start && at < start + path.size();
        if (inPath && text[at - 1] != u'/' && text[at - 1] != u'\\')
            return QStringLiteral("breaks the path after \"%1\"").arg(lines[k]);
    }
    return {};
}

// A notice that covers a button or a text box of its window, or reaches out of it.
inline QString coverFault(const QWidget* label)
{
    const QWidget* window = label->parentWidget();
    if (!window->rect().contains(label->geometry()))
        return QStringLiteral("%1 at %2,%3 %4x%5 reaches out of its window of %6x%7")
            .arg(label->objectName())
            .arg(label->x())
            .arg(label->y())
            .arg(label->width())
            .arg(label->height())
            .arg(window->width())
            .arg(window->height());
    for (const QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w);
        if (control && w->isVisible() && w->geometry().intersects(label->geometry()))
            return QStringLiteral("%1 covers %2").arg(label->objectName(), w->objectName());
    }
    return {};
}

// A sentence of a notice broken over two lines though one line of the notice holds it.
inline QString sentenceFault(const FitLabel* label)
{
    const QFontMetricsF metrics(label->font());
    const QStringList lines = label->shownText().split(u'\n');
    for (QString sentence : label->text().split(u'。')) {
        if (!label->text().contains(sentence + u'。'))
            continue; // the text after its last sentence
        sentence += u'。';
        if (metrics.horizontalAdvance(sentence) > label->contentsRect().width())
            continue;
        if (std::none_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(sentence); }))
            return QStringLiteral("%1 breaks \"%2\": %3").arg(label->objectName(), sentence, lines.join(u'|'));
    }
    return {};
}
