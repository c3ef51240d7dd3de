#include "db/racer_fields.h"

#include <QLatin1String>

int racerFieldIndex(QStringView name)
{
    for (int i = 0; i < kRacerFieldCount; ++i) {
        const QLatin1String field(kRacerFields[size_t(i)]);
        // The length first: the case-blind comparison is the slow part of a lookup by name.
        if (name.size() == field.size() && name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
