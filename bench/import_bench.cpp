// The import of the real card's largest venue block, sort included, through the record set on a
// real database file; and its parts on their own: reading the card, and storing and sorting.
#include "common/cp932.h"
#include "common/file_ops.h"
#include "common/text_file.h"
#include "db/record_set.h"
#include "racers/import.h"
#include "racers/racer_table.h"
#include "racers/sort.h"
#include "support/real_cards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kCardName = QStringLiteral("B240103.TXT");
const QString kCard = realCardPath(kCardName);
// Venue 02 is the block of B240103 with the most different racers (49 rows).
const QString kVenue = QStringLiteral("02");

bool haveCard(benchmark::State& state)
{
    if (hasRealCard(kCardName))
        return true;
    state.SkipWithError(missingRealCardMessage(kCardName).constData());
    return false;
}

// A data root with the empty database and the card as Ban.txt.
struct Root {
    QTemporaryDir dir;
    QString db = dir.filePath("Ban.mdb");
    QString card = dir.filePath("Ban.txt");
    Root()
    {
        QFile::copy(QStringLiteral(EMPTY_DATABASE), db);
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::copy(kCard, card);
    }
};

void importLargestBlock(benchmark::State& state)
{
    if (!haveCard(state))
        return;
    Root root;
    RecordSet rs;
    if (!rs.open(root.db)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    QString marker;
    for (auto _ : state) {
        const ImportResult result = importRaceCard(rs, root.card, kVenue, marker);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = rs.rowCount();
}

// Reading alone, as the import reads: the file, and the scan of its bytes for the venue's block,
// which decodes only the block's racer lines.
void readCard(benchmark::State& state)
{
    if (!haveCard(state))
        return;
    QString marker;
    for (auto _ : state) {
        RaceCardGrid grid;
        scanRaceCard(readWholeFile(kCard).value_or(QByteArray()), kVenue, grid, marker);
        benchmark::DoNotOptimize(grid);
    }
}

// The reading before the scan worked on bytes: the whole card decoded and split into items.
void readWholeCardAsItems(benchmark::State& state)
{
    if (!haveCard(state))
        return;
    for (auto _ : state) {
        std::optional<QStringList> items = readDelimitedItems(kCard);
        benchmark::DoNotOptimize(items);
    }
}

// The record set's part: empty, store the block's 72 entries, sort, in one transaction.
void storeAndSortBlock(benchmark::State& state)
{
    if (!haveCard(state))
        return;
    Root root;
    RecordSet rs;
    if (!rs.open(root.db)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    RaceCardGrid grid;
    QString marker;
    scanRaceCard(readWholeFile(kCard).value_or(QByteArray()), kVenue, grid, marker);
    for (auto _ : state) {
        rs.beginBatch();
        emptyRacerTable(rs);
        storeRaceCardEntries(rs, grid);
        sortRacers(rs);
        rs.commitBatch();
    }
    state.counters["rows"] = rs.rowCount();
}

} // namespace

BENCHMARK(importLargestBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(readCard)->Unit(benchmark::kMillisecond);
BENCHMARK(readWholeCardAsItems)->Unit(benchmark::kMillisecond);
BENCHMARK(storeAndSortBlock)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
