// Memory over many race days in one process: 50 whole day roads through the screens (import,
// racer list, CSV, send, save, back to the main racer screen), printing the resident set size
// after 10 and after 50 roads. A growth between the two figures that does not level off is a leak.
//
// Run by hand: build/bench/day_road_bench [roads]

#include "app/app.h"
#include "app/all_screens.h"
#include "common/screens/screen.h"
#include "support/test_support.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>

#include <malloc.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool clickIn(App& app, const char* form, const char* name)
{
    Screen* s = app.screen(QString::fromLatin1(form));
    QWidget* w = s ? s->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    if (!w)
        return false;
    click(w);
    return true;
}

// One day: Form2 is open on entry and again on return.
bool road(App& app)
{
    static const char* const kSteps[][2] = {
        {"Form2", "Command1"},      // import the card
        {"Form2", "cmdItiran"},     // racer list
        {"DispList", "Command3"},   // CSV
        {"DispList", "Command2"},   // back to the main screen
        {"Form2", "Command5"},      // rate format
        {"Form30", "Label1"},       // format 1
        {"Form30", "Command1"},     // on to the preview
        {"DispList11", "Label2"},   // the card's figures into the table
        {"DispList11", "Label14"},  // send
        {"Form12", "lblHozon"},     // save
        {"Form12", "Command2"},     // back to the preview
        {"DispList11", "Command2"}, // back to the main screen
    };
    for (const auto& step : kSteps) {
        if (!clickIn(app, step[0], step[1]))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns at every raise of a window.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication application(argc, argv);
    const int roads = argc > 1 ? std::atoi(argv[1]) : 50;
    TempRoot root;
    TestPlatform platform;
    platform.date = QDate(2024, 5, 20);
    if (!root.installDatabase() ||
        !root.write(QStringLiteral("ZiZeziZedo/Ban.txt"),
                    readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/full_venue.txt"))) ||
        !QDir().mkpath(root.file(QStringLiteral("ZiZeziZedo/Kiryu(01)")))) {
        std::fprintf(stderr, "cannot prepare the data root\n");
        return 1;
    }
    App app(root.path(), platform);
    registerAllScreens(app);
    app.state.venueCode = QStringLiteral("01");
    app.open(QStringLiteral("Form2"));
    for (int i = 1; i <= roads; ++i) {
        if (!road(app)) {
            std::fprintf(stderr, "road %d stopped\n", i);
            return 1;
        }
        settle();
        if (i == 1 || i == 10 || i % 50 == 0 || i == roads)
            std::printf("after %d roads: RSS %ld KiB, heap in use %zu KiB, %lld windows\n", i, residentKiB(),
                        mallinfo2().uordblks / 1024, qlonglong(QApplication::topLevelWidgets().size()));
    }
    std::fflush(stdout);
    return 0;
}
