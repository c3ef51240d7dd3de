#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

// The race card as the import reads it: the items of the card (one line each), the chosen venue's
// block, and its racer lines cut into fixed columns counted in characters.

// Room of the grid: fields 0..13, boats 0..7, races 0..14; the scan uses fields 1..10, boats 1..6.
inline constexpr int kCardFields = 13;
inline constexpr int kCardBoats = 7;
inline constexpr int kCardRaces = 14;
// The store reads races 1..12 and boats 1..6: 72 entries.
inline constexpr int kStoredRaces = 12;
inline constexpr int kBoatsPerRace = 6;

// One column of a racer line: 1-based start and length in characters.
struct CardColumn {
    int start;
    int length;
};

// The columns of a racer line by field: 1 boat number, 2 registration number, 3 name, 4 weight,
// 5 national win rate, 6 national 2-rate, 7 local win rate, 8 local 2-rate, 9 motor 2-rate,
// 10 boat 2-rate. The number fields are right-aligned and take their whole column, so 10.00 and
// 100.00 are read whole.
inline constexpr std::array<CardColumn, 11> kCardColumns = {{
    {0, 0}, // no field 0
    {1, 1},
    {3, 4},
    {7, 4},
    {15, 2},
    {19, 5},
    {24, 6},
    {30, 5},
    {35, 6},
    {44, 6},
    {53, 6},
}};
inline constexpr int kCardColumnFields = 10;

// The characters of an item from a 1-based start: what there is when the item ends early, empty
// text when the column starts past its end.
QString cardColumn(const QString& item, int start, int length);

// A racer line begins with a boat digit 1..6 and an ASCII blank.
bool isRacerLine(const QString& item);

// Texts by field, boat and race. Cleared, every cell of fields 1..13, boats 1..7 and races 1..14
// holds one blank.
class RaceCardGrid {
public:
    RaceCardGrid() { clear(); }
    void clear();
    const QString& at(int field, int boat, int race) const { return m_cells[index(field, boat, race)]; }
    void set(int field, int boat, int race, const QString& text) { m_cells[index(field, boat, race)] = text; }

private:
    static constexpr size_t index(int field, int boat, int race)
    {
        return (size_t(race) * (kCardBoats + 1) + size_t(boat)) * (kCardFields + 1) + size_t(field);
    }
    std::array<QString, (kCardFields + 1) * (kCardBoats + 1) * (kCardRaces + 1)> m_cells;
};

// Scans the card's items for the block of the venue and writes its racer lines into the grid:
// six racer lines make a race whatever the other lines say, and racer lines past race 14 are
// dropped. The block ends at its own end line, at a "12BEND" line (tested before each read), or
// at the end of the card. blockMarker holds the first six characters of the last item read; it
// keeps its value when the card has no item at all.
void scanRaceCard(const QStringList& items, const QString& venueCode, RaceCardGrid& grid, QString& blockMarker);
// The same scan on the card's bytes in code page 932: the grid and the marker come out as
// scanRaceCard gives them on the card's decoded items, but only the items it keeps are decoded.
void scanRaceCard(QByteArrayView card, const QString& venueCode, RaceCardGrid& grid, QString& blockMarker);

// The marker left by a scan that ran to the card's last line without meeting the venue's block.
inline constexpr char16_t kNotHeldMarker[] = u"FINALB";
