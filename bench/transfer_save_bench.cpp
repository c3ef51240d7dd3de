// The transfer's send and the save of a day, for the real card's table: the card table built
// from Sensyu, every row scored and the ability file written; then the day folder made and the
// three files copied into it.
#include "archive/save_day.h"
#include "common/paths.h"
#include "common/state.h"
#include "db/record_set.h"
#include "racers/import.h"
#include "support/real_cards.h"
#include "transfer/ability_file.h"
#include "transfer/adjustments.h"
#include "transfer/card_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A temporary data root for venue 12 with the real card imported into the racers record set. ready
// is true only when the database opens and the import reports Imported; each benchmark skips
// otherwise.
struct RaceDay {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before paths takes its path.
    Paths paths{dir.path()};
    RecordSet racers;
    bool ready = false;

    RaceDay()
    {
        QDir(dir.path()).mkpath(QStringLiteral("ZiZeziZedo/Suminoe(12)"));
        QFile::copy(QStringLiteral(EMPTY_DATABASE), paths.database());
        // Owner read and write are set on the copied database so that the record set can write to
        // it.
        QFile::setPermissions(paths.database(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::copy(realCardPath(QStringLiteral("B240520.TXT")), paths.raceCard());
        QFile csv(paths.csvFile());
        csv.open(QIODevice::WriteOnly);
        // 44 × 60 = 2640 bytes, so the save has a CSV file of known size to copy.
        csv.write(QByteArray(44 * 60, 'x'));
        csv.close();
        QString marker;
        ready = racers.open(paths.database())
            && importRaceCard(racers, paths.raceCard(), QStringLiteral("12"), marker) == ImportResult::Imported;
    }
};

void sendAbilityFile(benchmark::State& state)
{
    if (!hasRealCard(QStringLiteral("B240520.TXT"))) {
        state.SkipWithError(missingRealCardMessage(QStringLiteral("B240520.TXT")).constData());
        return;
    }
    RaceDay day;
    if (!day.ready) {
        state.SkipWithError("cannot import the card");
        return;
    }
    // lower receives the card table each round and upper the rows taken from it; only upper is
    // written to the ability file.
    AbilityRows upper{}, lower{};
    for (auto _ : state) {
        // reread is inside the timed loop, so every round measures it along with the build, the
        // take and the write.
        day.racers.reread();
        buildCardTable(day.racers, 1, lower);
        takeAllFromCard(upper, lower, 1);
        const AbilityFileResult result = writeAbilityFile(day.paths.abilityFile(), upper);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(sendAbilityFile)->Unit(benchmark::kMillisecond);

void saveDay(benchmark::State& state)
{
    if (!hasRealCard(QStringLiteral("B240520.TXT"))) {
        state.SkipWithError(missingRealCardMessage(QStringLiteral("B240520.TXT")).constData());
        return;
    }
    RaceDay day;
    if (!day.ready) {
        state.SkipWithError("cannot import the card");
        return;
    }
    AbilityRows upper{};
    // Writes an ability file of value-initialised rows before timing, so the day holds that file
    // for the save to copy.
    writeAbilityFile(day.paths.abilityFile(), upper);
    for (auto _ : state) {
        // Every round saves under the same venue and folder name. A result that is not ok marks
        // the benchmark as skipped with an error.
        const SaveDayResult result = saveDay(day.paths, QStringLiteral("12"), QStringLiteral("レース24.05.20"));
        if (!result.ok())
            state.SkipWithError("the save failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(saveDay)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs both registered benchmarks.
BENCHMARK_MAIN();
