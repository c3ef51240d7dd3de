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

bool storeRaceCardEntries(RecordSet& recordSet, const RaceCardGrid& grid)
{
    for (int race = 1; race <= kStoredRaces; ++race) {
        for (int boat = 1; boat <= kBoatsPerRace; ++boat) {
            if (!recordSet.addNew())
                return false;
            recordSet.setFieldAt(0, grid.at(2, boat, race));
            recordSet.setFieldAt(1, grid.at(3, boat, race));
            for (size_t i = 0; i < kNumberFields.size(); ++i)
                recordSet.setFieldAt(kNumberFields[i], leadingNumber(grid.at(int(i) + 4, boat, race)));
            if (recordSet.store())
                continue;
            // Passed over only by what SQLite says: Touban got no number (the card names no racer
            // there), or Touban's uniqueness refused a number that a row held has (one stored
            // from this card, the table having been emptied first).
            const Refusal refusal = lastRefusal(recordSet);
            const bool passedOver = refusal == Refusal::NoTouban ||
                                    (refusal == Refusal::RepeatedTouban && !repeatedTouban(recordSet).isEmpty());
            recordSet.cancelUpdate();
            if (!passedOver)
                return false;
        }
    }
    return true;
}

ImportResult importRaceCard(RecordSet& recordSet, const QString& cardPath, const QString& venueCode,
                            QString& blockMarker, ImportObserver* observer)
{
    ImportObserver& windows = observer ? *observer : quiet();
    // The progress window is on the screen before anything waits: the wait for another program's
    // lock on the file is part of the work it stands for.
    windows.readingStarted();
    // One transaction for the whole import; when it cannot begin, or the table is of another
    // shape (storing into it would lose rows or keep duplicates), the table is left as it is.
    recordSet.beginBatch();
    const bool writable = recordSet.batchActive() && recordSet.checkShape();
    // Once the table refuses a delete or a row it is not given up on row by row: the whole
    // batch is undone and the table stays as it was.
    bool taken = writable;
    if (writable) {
        // Read afresh under the write lock, so that the emptying meets every row of the file.
        recordSet.reread();
        taken = emptyRacerTable(recordSet);
    }
    auto end = [&] {
        if (!taken)
            recordSet.abandonBatch();
        return recordSet.commitBatch() && taken;
    };
    RaceCardGrid grid;
    if (!QFileInfo(cardPath).isFile()) {
        const bool stored = end();
        windows.cardMissing();
        windows.readingEnded();
        if (!stored)
            windows.tableUnchanged(tableFailureText(recordSet));
        return ImportResult::CardMissing;
    }
    // A card that cannot be read counts as one that ends at once.
    scanRaceCard(readWholeFile(cardPath).value_or(QByteArray()), venueCode, grid, blockMarker);
    if (taken)
        taken = storeRaceCardEntries(recordSet, grid);
    windows.readingEnded();
    windows.sortStarted();
    if (taken)
        taken = sortRacers(recordSet);
    const bool stored = end();
    windows.sortEnded();
    if (!stored)
        windows.tableUnchanged(tableFailureText(recordSet));
    return blockMarker == QStringView(kNotHeldMarker) ? ImportResult::NotHeld : ImportResult::Imported;
}
