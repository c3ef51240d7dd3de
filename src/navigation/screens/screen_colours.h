#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// Colours a screen's background only: its buttons keep the desktop's button face instead of
// inheriting the screen's colour.
inline void setScreenBackground(QWidget* screen, const QColor& colour)
{
    QPalette p = screen->palette();
    p.setColor(QPalette::Window, colour);
    screen->setPalette(p);
    screen->setAutoFillBackground(true);
}
