// The import of the real card's largest venue block as the user runs it: a click on
// "番組表から全部追加" on the main racer screen, with its progress windows and the screen's boxes
// following the record set, then the events that follow it (paints, closed windows) run. In the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/all_screens.h"
#include "bench_support.h"
#include "common/paths.h"
#include "app/app.h"
#include "common/screens/platform.h"
#include "common/screens/screen.h"
#include "common/state.h"
#include "db/record_set.h"
#include "support/real_cards.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void importThroughTheMainScreen(benchmark::State& state)
{
    const QString card = realCardPath(QStringLiteral("B240103.TXT"));
    if (!hasRealCard(QStringLiteral("B240103.TXT"))) {
        state.SkipWithError(missingRealCardMessage(QStringLiteral("B240103.TXT")).constData());
        return;
    }
    QTemporaryDir dir;
    const Paths paths(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("ZiZeziZedo"));
    QFile::copy(QStringLiteral(EMPTY_DATABASE), paths.database());
    QFile::setPermissions(paths.database(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::copy(card, paths.raceCard());
    QuietPlatform platform;
    {
        App app(dir.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("02"); // the block with the most racers (49 rows)
        Screen* main = app.open(QStringLiteral("Form2"));
        auto* button = main ? main->findChild<QPushButton*>(QStringLiteral("Command1")) : nullptr;
        if (!button) {
            state.SkipWithError("no main racer screen");
            return;
        }
        settle();
        for (auto _ : state) {
            button->click();
            settle();
        }
        RecordSet check;
        check.open(paths.database());
        state.counters["rows"] = check.rowCount();
    }
    settle();
}
BENCHMARK(importThroughTheMainScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
