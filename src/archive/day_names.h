#pragma once

#include <QDate>
#include <QString>

// The ready-made names of a race day: "レース" with the two-digit year, month and day joined by
// ".", always eleven characters (レース00.01.11).
QString dayNameFor(const QDate& date);

struct DayNames {
    QString today;
    QString tomorrow;
};

// Today's name and the next calendar day's, across month and year ends and leap days.
DayNames dayNamesFor(const QDate& today);
