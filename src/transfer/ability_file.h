#pragma once

#include "common/failure_reason.h"
#include "common/state.h"

#include <QString>

class RecordSet;

// The ability file: 448 records of 20 bytes, one a cell of the 64 x 7 ability rows in row
// order (record (row - 1) * 7 + column). Bytes 0-3 of a record hold the cell as a
// little-endian IEEE single; bytes 4-19 are padding that is kept as it is. A read opens it for
// reading and writing, so a missing file is created empty. A write replaces the whole file at
// once (a temporary file beside it, renamed over it), so that the racing program and a crash only
// ever meet the old file or the new one; it is never shortened.
inline constexpr int kAbilityRecordSize = 20;
inline constexpr int kAbilityRecords = kAbilityRows * kAbilityColumns;
inline constexpr int kAbilityFileSize = kAbilityRecords * kAbilityRecordSize;

enum class AbilityFileResult {
    Done,
    NotRead,    // the file could not be opened or read
    NotWritten, // the file could not be opened or written
};

// Fills rows 1..64, columns 1..7 of the buffer from the file. What lies beyond the end of a short
// file reads 0; when the file cannot be opened or read, or is no plain file (a folder, a pipe, a
// device), every cell is 0, and reason tells why.
AbilityFileResult readAbilityFile(const QString& path, AbilityRows& buffer, FailureReason* reason = nullptr);

// Writes rows 1..64, columns 1..7 of the table into bytes 0-3 of the 448 records. A file shorter
// than 448 records is lengthened with zero bytes; bytes beyond the 448th record stay. When the file
// cannot be replaced the old one stays and reason tells why.
AbilityFileResult writeAbilityFile(const QString& path, const AbilityRows& table, FailureReason* reason = nullptr);

// Rewrites the file's BoatRate column by position: row n takes the leading number of the Boat of
// the n-th record of the record set (from its first record, without re-reading it). A row without
// such a record, or whose Boat has no value, keeps the file's value; so do all other columns.
// When the file cannot be read, nothing is written; reason tells why it could not be read or written.
AbilityFileResult updateBoatInFile(const QString& path, RecordSet& racers, AbilityRows& fileBuffer,
                                   FailureReason* reason = nullptr);
