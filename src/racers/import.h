#pragma once

#include "common/failure_reason.h"
#include "racers/race_card.h"

#include <QString>

class RecordSet;

// The windows the import opens and closes on its way; the screen supplies them.
class ImportObserver {
public:
    virtual ~ImportObserver() = default;
    virtual void readingStarted() {} // the progress window of the reading opens
    virtual void cardMissing() {}    // the missing-card notice opens
    virtual void readingEnded() {}   // the progress window of the reading closes
    virtual void sortStarted() {}    // the sort's progress window opens
    virtual void sortEnded() {}      // the sort's progress window closes
    // The table could not be changed and holds what it held before the import; why, in the words
    // of the notices (tableFailureText).
    virtual void tableUnchanged(const QString& /*why*/) {}
};

enum class ImportResult { Imported, CardMissing, NotHeld };

// Stores the 72 entries of the grid (races 1..12, boats 1..6) as new rows: Touban and Namae as
// the card's texts, the seven number fields as the leading numbers of theirs; Kin and KinP are
// left unset. A row the table refuses because the card names no racer there (a blank slot, a
// registration number that is no number) or names again a racer whose row is held (SQLite's
// refusal by the uniqueness of Touban alone) is passed over. Any other refusal (a constraint or
// another program's column that refuses the row) stops the store: false, the rest not stored.
bool storeRaceCardEntries(RecordSet& recordSet, const RaceCardGrid& grid);

// Replaces the table with the venue's racers from the race card: shows the progress window, then
// empties the table, reads the venue's block, stores its entries and sorts the table, all in one
// transaction. When the table cannot be changed (the file is held by another program, read-only,
// missing, full, holds no Sensyu or one of another shape, or refuses a row or a delete other than
// a repeated racer of the card) nothing in it is changed and the observer is told why, after the
// card's own notices. blockMarker is kept from one import to the next, for the not-held test.
ImportResult importRaceCard(RecordSet& recordSet, const QString& cardPath, const QString& venueCode,
                            QString& blockMarker, ImportObserver* observer = nullptr);
