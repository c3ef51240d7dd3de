// Start-up to the terms screen shown, against a bare Qt window shown the same way. Both run in
// the offscreen platform unless QT_QPA_PLATFORM says otherwise; compare the two times (target:
// the program's start-up at most 1.3 times the bare window's).
#include "common/screens/app.h"
#include "common/screens/platform.h"
#include "common/screens/registry.h"
#include "common/screens/screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

class QuietPlatform : public Platform {
public:
    void beep() override {}
    void messageBox(const QString&, const QString&) override {}
    void endProgram() override {}
    void letEventsRun() override { QCoreApplication::processEvents(); }
    QDate today() const override { return QDate::currentDate(); }
};

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BareWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(764, 341);
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
    settle();
}
BENCHMARK(BareWindowShown)->Unit(benchmark::kMillisecond);

void StartUpToTermsShown(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Corvaline"));
    QFile::copy(QStringLiteral(EMPTY_DATABASE), dir.path() + QStringLiteral("/Ban.mdb"));
    QuietPlatform platform;
    for (auto _ : state) {
        App app(dir.path(), platform);
        registerAllScreens(app);
        app.open(QStringLiteral("Form1"));
        QCoreApplication::processEvents();
        Screen* terms = app.screen(QStringLiteral("Kyodaku"));
        if (!terms || !terms->isVisible())
            state.SkipWithError("the terms screen was not shown");
        state.PauseTiming();
        app.endProgram();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUpToTermsShown)->Unit(benchmark::kMillisecond);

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
