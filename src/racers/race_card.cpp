#include "racers/race_card.h"

QString cardColumn(const QString& item, int start, int length)
{
    if (start < 1 || start > item.size())
        return {};
    return item.mid(start - 1, length);
}

bool isRacerLine(const QString& item)
{
    return item.size() >= 2 && item[0] >= u'1' && item[0] <= u'6' && item[1] == u' ';
}

void RaceCardGrid::clear()
{
    const QString blank(QStringLiteral(" "));
    for (int race = 1; race <= kCardRaces; ++race) {
        for (int boat = 1; boat <= kCardBoats; ++boat) {
            for (int field = 1; field <= kCardFields; ++field)
                set(field, boat, race, blank);
        }
    }
}

void scanRaceCard(const QStringList& items, const QString& venueCode, RaceCardGrid& grid, QString& blockMarker)
{
    const QString blockStart = venueCode + QStringLiteral("BBGN");
    const QString blockEnd = venueCode + QStringLiteral("BEND");
    const QStringView venue12End = u"12BEND";
    const qsizetype count = items.size();
    qsizetype next = 0;
    while (next < count) {
        QString line = items[next++];
        blockMarker = line.left(6);
        if (blockMarker != blockStart)
            continue;
        int raceNo = 1;
        int boatNo = 0;
        for (;;) {
            // Looks at the item read in the pass before, so the block's own end line comes first.
            if (QStringView(line).left(6) == venue12End)
                break;
            if (next >= count)
                return;
            line = items[next++];
            blockMarker = line.left(6);
            if (isRacerLine(line)) {
                ++boatNo;
                if (raceNo <= kCardRaces) {
                    for (int field = 1; field <= kCardColumnFields; ++field) {
                        const CardColumn c = kCardColumns[size_t(field)];
                        grid.set(field, boatNo, raceNo, cardColumn(line, c.start, c.length));
                    }
                }
                if (boatNo == kBoatsPerRace) {
                    ++raceNo;
                    boatNo = 0;
                }
            }
            if (blockMarker == blockEnd)
                return;
        }
    }
}
