#include "racers/race_card.h"

#include "common/cp932.h"
#include "common/text_file.h"

#include <cstring>
#include <optional>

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

namespace {

// Puts a racer line of a block into the grid: six lines to a race, the first races the grid holds
// kept, the others counted and passed over. textOf gives the line's text, only when it is kept.
template <typename TextOf> void placeRacerLine(RaceCardGrid& grid, int& raceNo, int& boatNo, const TextOf& textOf)
{
    ++boatNo;
    if (raceNo <= kCardRaces) {
        const QString text = textOf();
        for (int field = 1; field <= kCardColumnFields; ++field) {
            const CardColumn c = kCardColumns[size_t(field)];
            grid.set(field, boatNo, raceNo, cardColumn(text, c.start, c.length));
        }
    }
    if (boatNo == kBoatsPerRace) {
        ++raceNo;
        boatNo = 0;
    }
}

} // namespace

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
            if (isRacerLine(line))
                placeRacerLine(grid, raceNo, boatNo, [&] { return line; });
            if (blockMarker == blockEnd)
                return;
        }
    }
}

namespace {

// The bytes of a marker whose test can be made on the card's bytes: six characters of printable
// ASCII other than the blank and the comma. In code page 932 each such character is one byte
// that no other byte or byte pair decodes to, so an item's first six characters are the marker
// exactly when its first six bytes are the marker's.
std::optional<QByteArray> byteMarker(const QString& marker)
{
    if (marker.size() != 6)
        return std::nullopt;
    for (QChar c : marker) {
        if (c.unicode() <= u' ' || c.unicode() > u'~' || c == u',')
            return std::nullopt;
    }
    return marker.toLatin1();
}

bool isItemEnd(char c)
{
    return c == ',' || c == '\r' || c == '\n';
}

// The card's items, split on its bytes as splitDelimitedItems splits the decoded text. In code
// page 932 a blank, comma, CR or LF byte is always a character of its own (it is never the
// second byte of a pair, and an invalid lead byte before it becomes U+FFFD on its own), so the
// bytes of each item decode to the decoded card's item.
// Where the needle's bytes first stand in the haystack from the position on; -1 when nowhere. A
// marker ends in a letter that a card's figures and names seldom hold, so looking for that byte
// first passes over the rest at memchr's pace.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (n == 0 || from < 0 || haystack.size() - from < n)
        return n == 0 && from >= 0 && from <= haystack.size() ? from : -1;
    const char* begin = haystack.data();
    const char* end = begin + haystack.size();
    const char last = needle[n - 1];
    for (const char* p = begin + from + n - 1; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, last, size_t(end - p)));
        if (!p)
            return -1;
        if (std::memcmp(p - (n - 1), needle.data(), size_t(n)) == 0)
            return (p - (n - 1)) - begin;
    }
    return -1;
}

class CardItems {
public:
    explicit CardItems(QByteArrayView card) : m_card(card) {}
    bool atEnd() const { return m_pos >= m_card.size(); }
    // The next item is the one that starts at a position found by findItem.
    void moveTo(qsizetype pos) { m_pos = pos; }

    QByteArrayView next()
    {
        const char* d = m_card.data();
        const qsizetype n = m_card.size();
        qsizetype i = m_pos;
        while (i < n && d[i] == ' ')
            ++i;
        const qsizetype start = i;
        while (i < n && !isItemEnd(d[i]))
            ++i;
        const QByteArrayView item = m_card.sliced(start, i - start);
        if (i < n) {
            if (d[i] == ',') {
                ++i;
            } else {
                if (d[i] == '\r')
                    ++i;
                if (i < n && d[i] == '\n')
                    ++i;
            }
        }
        m_pos = i;
        return item;
    }

    // Where the first item from the current position that begins with the marker begins; -1
    // when none does. The marker may stand anywhere in the bytes: it begins an item when only
    // blanks lie between it and the current position or an item end.
    qsizetype findItem(QByteArrayView marker) const
    {
        for (qsizetype at = m_pos;; ++at) {
            at = findBytes(m_card, marker, at);
            if (at < 0)
                return -1;
            qsizetype before = at;
            while (before > m_pos && m_card[before - 1] == ' ')
                --before;
            if (before == m_pos || isItemEnd(m_card[before - 1]))
                return at;
        }
    }

private:
    QByteArrayView m_card;
    qsizetype m_pos = 0;
};

bool isRacerLine(QByteArrayView item)
{
    return item.size() >= 2 && item[0] >= '1' && item[0] <= '6' && item[1] == ' ';
}

} // namespace

void scanRaceCard(QByteArrayView card, const QString& venueCode, RaceCardGrid& grid, QString& blockMarker)
{
    const std::optional<QByteArray> blockStart = byteMarker(venueCode + QStringLiteral("BBGN"));
    const std::optional<QByteArray> blockEnd = byteMarker(venueCode + QStringLiteral("BEND"));
    if (!blockStart || !blockEnd) {
        scanRaceCard(splitDelimitedItems(Cp932::decode(card.toByteArray())), venueCode, grid, blockMarker);
        return;
    }
    const QByteArrayView venue12End("12BEND");
    Cp932::Decoder decoder;
    CardItems items(card);
    // The marker is the first six characters of the item read last; only that one is decoded.
    std::optional<QByteArrayView> last;
    const auto setMarker = [&] {
        if (last)
            blockMarker = decoder.decode(*last).left(6);
    };
    while (!items.atEnd()) {
        const qsizetype start = items.findItem(*blockStart);
        if (start < 0) {
            while (!items.atEnd())
                last = items.next();
            break;
        }
        items.moveTo(start);
        QByteArrayView line = items.next();
        last = line;
        int raceNo = 1;
        int boatNo = 0;
        for (;;) {
            // Looks at the item read in the pass before, so the block's own end line comes first.
            if (line.startsWith(venue12End))
                break;
            if (items.atEnd()) {
                setMarker();
                return;
            }
            line = items.next();
            last = line;
            if (isRacerLine(line))
                placeRacerLine(grid, raceNo, boatNo, [&] { return decoder.decode(line); });
            if (line.startsWith(*blockEnd)) {
                setMarker();
                return;
            }
        }
    }
    setMarker();
}
