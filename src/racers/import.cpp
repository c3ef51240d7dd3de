#include "racers/import.h"

#include "common/file_ops.h"
#include "common/leading_number.h"
#include "common/text_file.h"
#include "db/record_set.h"
#include "racers/racer_table.h"
#include "racers/sort.h"

#include <QFileInfo>

namespace {

ImportObserver& quiet()
{
    static ImportObserver none;
    return none;
}

// The record fields fed by the card's fields 4..10 (WT, Gen, GenP, Touti, ToutiP, Motor, Boat),
// by their place in the record.
constexpr std::array<int, 7> kNumberFields = {2, 3, 4, 7, 8, 9, 10};

} // namespace

void storeRaceCardEntries(RecordSet& recordSet, const RaceCardGrid& grid)
{
    for (int race = 1; race <= kStoredRaces; ++race) {
        for (int boat = 1; boat <= kBoatsPerRace; ++boat) {
            if (!recordSet.addNew())
                continue;
            recordSet.setFieldAt(0, grid.at(2, boat, race));
            recordSet.setFieldAt(1, grid.at(3, boat, race));
            for (size_t i = 0; i < kNumberFields.size(); ++i)
                recordSet.setFieldAt(kNumberFields[i], leadingNumber(grid.at(int(i) + 4, boat, race)));
            if (!recordSet.store())
                recordSet.cancelUpdate();
        }
    }
}

ImportResult importRaceCard(RecordSet& recordSet, const QString& cardPath, const QString& venueCode,
                            QString& blockMarker, ImportObserver* observer)
{
    ImportObserver& windows = observer ? *observer : quiet();
    // One transaction for the whole import; when it cannot begin, or the table is of another
    // shape (storing into it would lose rows or keep duplicates), the table is left as it is.
    recordSet.beginBatch();
    const bool writable = recordSet.batchActive() && recordSet.checkShape();
    if (writable) {
        // Read afresh under the write lock, so that the emptying meets every row of the file.
        recordSet.reread();
        emptyRacerTable(recordSet);
    }
    windows.readingStarted();
    RaceCardGrid grid;
    if (!QFileInfo(cardPath).isFile()) {
        const bool stored = recordSet.commitBatch() && writable;
        windows.cardMissing();
        windows.readingEnded();
        if (!stored)
            windows.tableUnchanged(tableFailureReason(recordSet));
        return ImportResult::CardMissing;
    }
    // A card that cannot be read counts as one that ends at once.
    scanRaceCard(readWholeFile(cardPath).value_or(QByteArray()), venueCode, grid, blockMarker);
    if (writable)
        storeRaceCardEntries(recordSet, grid);
    windows.readingEnded();
    windows.sortStarted();
    if (writable)
        sortRacers(recordSet);
    const bool stored = recordSet.commitBatch() && writable;
    windows.sortEnded();
    if (!stored)
        windows.tableUnchanged(tableFailureReason(recordSet));
    return blockMarker == QStringView(kNotHeldMarker) ? ImportResult::NotHeld : ImportResult::Imported;
}
