// Start-up to the terms screen shown, against a bare Qt window shown the same way. Both run in
// the offscreen platform unless QT_QPA_PLATFORM says otherwise. Two pairs: in-process (the
// screens alone), and as whole processes started the same way (this executable runs itself with
// --child bare|program, which builds the application object, shows the window and exits), whose
// ratio is the one that counts: target at most 1.3.
#include "app/all_screens.h"
#include "bench_support.h"
#include "app/app.h"
#include "common/screens/platform.h"
#include "common/screens/screen.h"

#include <QApplication>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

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

QString g_self;

void runChild(benchmark::State& state, const char* mode)
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(EMPTY_DATABASE), dir.path() + QStringLiteral("/Ban.mdb"));
    for (auto _ : state) {
        QProcess child;
        child.start(g_self, {QStringLiteral("--child"), QString::fromLatin1(mode), dir.path()});
        if (!child.waitForFinished(10000) || child.exitCode() != 0)
            state.SkipWithError("the child did not show its window");
    }
}

void ProcessBareWindow(benchmark::State& state) { runChild(state, "bare"); }
void ProcessStartUpToTerms(benchmark::State& state) { runChild(state, "program"); }
BENCHMARK(ProcessBareWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessStartUpToTerms)->Unit(benchmark::kMillisecond);

int child(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    if (mode == QStringLiteral("bare")) {
        QWidget window;
        window.resize(764, 341);
        window.show();
        window.repaint();
        QCoreApplication::processEvents();
        return window.isVisible() ? 0 : 1;
    }
    QuietPlatform platform;
    App app(QString::fromLocal8Bit(argv[3]), platform);
    registerAllScreens(app);
    app.open(QStringLiteral("Form1"));
    QCoreApplication::processEvents();
    Screen* terms = app.screen(QStringLiteral("Kyodaku"));
    return terms && terms->isVisible() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return child(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
