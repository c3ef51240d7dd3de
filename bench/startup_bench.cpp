// Start-up to the terms screen shown, against a bare Qt window shown the same way. Both run in
// the offscreen platform unless QT_QPA_PLATFORM says otherwise; the figure that counts is taken
// under a real X server (QT_QPA_PLATFORM=xcb, a display of Xvfb will do). Two pairs: in-process
// (the screens alone), and as whole processes (this executable runs itself with --child
// bare|program: the application object, the window shown and on the display, exit). The process
// pair runs in one benchmark, the two children one after the other in each round, so that both
// meet the same load; it reports their medians and the ratio, which is to be at most 1.3.
#include "app/all_screens.h"
#include "app/app.h"
#include "app/start_up.h"
#include "bench_support.h"
#include "common/screens/platform.h"
#include "common/screens/screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Milliseconds from the start of a child to its end; negative when it failed.
double runChild(const char* mode, const QString& dataRoot)
{
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(g_self, {QStringLiteral("--child"), QString::fromLatin1(mode), dataRoot});
    if (!child.waitForFinished(10000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

// The bare window and the program as whole processes, alternately, each round timing both.
// Reported: the medians of each (bare_ms, program_ms) and program_ms / bare_ms (ratio).
void ProcessStartUpAgainstBareWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(EMPTY_DATABASE), dir.path() + QStringLiteral("/Ban.mdb"));
    std::vector<double> bare, program;
    bool bareFirst = true;
    for (auto _ : state) {
        const char* order[2] = {"bare", "program"};
        if (!bareFirst)
            std::swap(order[0], order[1]);
        bareFirst = !bareFirst;
        for (const char* mode : order) {
            const double ms = runChild(mode, dir.path());
            if (ms < 0) {
                state.SkipWithError("a child did not show its window");
                return;
            }
            (std::strcmp(mode, "bare") == 0 ? bare : program).push_back(ms);
        }
    }
    const double bareMs = median(bare);
    const double programMs = median(program);
    state.counters["bare_ms"] = bareMs;
    state.counters["program_ms"] = programMs;
    state.counters["ratio"] = bareMs > 0 ? programMs / bareMs : 0;
}
BENCHMARK(ProcessStartUpAgainstBareWindow)->Unit(benchmark::kMillisecond)->Iterations(21)->UseRealTime();

// Waits until the window system shows the window, then lets its paint run: the end of a child.
bool onTheDisplay(QWidget* window)
{
    const QDeadlineTimer deadline(5000);
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    QCoreApplication::processEvents();
    return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

int child(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    if (mode == QStringLiteral("bare")) {
        QWidget window;
        window.resize(764, 341);
        window.show();
        window.repaint();
        return onTheDisplay(&window) ? 0 : 1;
    }
    // The program's own start, as main runs it, up to the event loop.
    QuietPlatform platform;
    App app(QString::fromLocal8Bit(argv[3]), platform);
    if (!startProgram(application, app))
        return 1;
    Screen* terms = app.screen(QStringLiteral("Kyodaku"));
    return terms && onTheDisplay(terms) ? 0 : 1;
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
