#include "archive/day_names.h"

QString dayNameFor(const QDate& date)
{
    // Built from the numbers, not from a locale's date format, so the name never changes form.
    return QStringLiteral("レース") + QString::asprintf("%02d.%02d.%02d", date.year() % 100, date.month(), date.day());
}

DayNames dayNamesFor(const QDate& today)
{
    return {dayNameFor(today), dayNameFor(today.addDays(1))};
}
