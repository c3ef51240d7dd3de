// The import of the real card's largest venue block, sort included, through the record set on a
// real database file.
#include "db/record_set.h"
#include "racers/import.h"
#include "support/real_cards.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void importLargestBlock(benchmark::State& state)
{
    if (!hasRealCard(QStringLiteral("B240103.TXT"))) {
        state.SkipWithError(missingRealCardMessage(QStringLiteral("B240103.TXT")).constData());
        return;
    }
    QTemporaryDir dir;
    const QString db = dir.filePath("Ban.mdb");
    QFile::copy(QStringLiteral(EMPTY_DATABASE), db);
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString card = dir.filePath("Ban.txt");
    QFile::copy(realCardPath(QStringLiteral("B240103.TXT")), card);
    RecordSet rs;
    if (!rs.open(db)) {
        state.SkipWithError("cannot open the database");
        return;
    }
    QString marker;
    // Venue 02 is the block of B240103 with the most different racers (49 rows).
    for (auto _ : state) {
        const ImportResult result = importRaceCard(rs, card, QStringLiteral("02"), marker);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = rs.rowCount();
}

} // namespace

BENCHMARK(importLargestBlock)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
