#pragma once

// Helpers for the transfer tests: the bytes of an ability record, racers put into Sensyu, and a
// run of the program with the transfer's screens and small stand-ins for the screens around them.

#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"
#include "transfer/screens/register_transfer.h"

#include <QtEndian>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline QByteArray singleBytes(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(4, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

// Byte offset of the record of a cell (row 1..64, column 1..7).
inline int offsetOf(int row, int column)
{
    return ((row - 1) * 7 + (column - 1)) * 20;
}
inline QByteArray valueAt(const QByteArray& file, int row, int column)
{
    return file.mid(offsetOf(row, column), 4);
}

// A file of 448 zero records with the given cells set.
inline QByteArray abilityFileWith(std::initializer_list<std::tuple<int, int, float>> cells)
{
    QByteArray bytes(8960, '\0');
    for (const auto& [row, column, value] : cells)
        bytes.replace(offsetOf(row, column), 4, singleBytes(value));
    return bytes;
}

// A pipe made at a path and filled with bytes, then zero bytes up to 32 KiB, held open for reading
// and writing without blocking. A reader that opens the path gets those bytes at once, buffered
// reads beyond the file's size included, instead of waiting for a writer: a read that should have
// been refused shows in what it read (and in what is left) and never hangs.
class FilledPipe {
public:
    FilledPipe(const QString& path, const QByteArray& bytes)
        : m_contents(bytes + QByteArray(qMax(0, 32768 - int(bytes.size())), '\0'))
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) == 0)
            m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        m_ready = m_fd >= 0 && ::write(m_fd, m_contents.constData(), size_t(m_contents.size())) == m_contents.size();
    }
    ~FilledPipe()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;
    bool ready() const { return m_ready; }
    const QByteArray& contents() const { return m_contents; }
    // Takes out what is left in the pipe.
    QByteArray drain()
    {
        QByteArray left;
        char chunk[4096];
        ssize_t n;
        while (m_fd >= 0 && (n = ::read(m_fd, chunk, sizeof chunk)) > 0)
            left.append(chunk, qsizetype(n));
        return left;
    }

private:
    QByteArray m_contents;
    int m_fd = -1;
    bool m_ready = false;
};

// One racer: Gen 6.5, GenP 41, Kin 7, KinP 42, Touti 5.8, ToutiP 43 unless told otherwise.
inline bool addRacer(const QString& db, int touban, const QString& boat, double gen = 6.5)
{
    return execSql(db, QStringLiteral("INSERT INTO Sensyu (Touban, Namae, Gen, GenP, Kin, KinP, Touti, ToutiP, Boat) "
                                      "VALUES (%1, '名前', %2, 41, 7, 42, 5.8, 43, %3)")
                           .arg(touban)
                           .arg(gen)
                           .arg(boat));
}

// A stand-in screen that counts its set-ups and runs what the test gives it.
class FakeScreen : public Screen {
public:
    int setUps = 0;
    std::function<void()> onSetUp;
    FakeScreen(App& app, const QString& name) : Screen(app, name) { placeWindow(0, 0, 3000, 2000); }
    void setUp() override
    {
        ++setUps;
        if (onSetUp)
            onSetUp();
    }
};

// The main racer screen as far as the transfer sees it: its button that opens the rate format, and
// the store of what was typed on it, which answers as the test says and counts its calls.
class FakeMain : public FakeScreen {
public:
    bool storesTyped = true;
    int storeCalls = 0;
    explicit FakeMain(App& app) : FakeScreen(app, QStringLiteral("Form2"))
    {
        auto* send = makeButton(this, "Command5", QStringLiteral("データをプログラムに送る(&S)"), 120, 120, 2175, 735);
        connect(send, &QPushButton::clicked, this, [this] { this->app().open(QStringLiteral("Form30")); });
    }
    bool storeTyped() override
    {
        ++storeCalls;
        return storesTyped;
    }
};

struct TransferRun {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};
    int saveScreenOpenings = 0;
    bool saveScreenClosesOthers = true; // as the real save screen's set-up does

    TransferRun()
    {
        root.installDatabase();
        registerTransferScreens(app);
        app.registerScreen("Form1", [](App& a) { return new FakeScreen(a, QStringLiteral("Form1")); });
        app.registerScreen("Form2", [](App& a) { return new FakeMain(a); });
        app.registerScreen("Form12", [this](App& a) {
            auto* s = new FakeScreen(a, QStringLiteral("Form12"));
            s->onSetUp = [this, &a] {
                ++saveScreenOpenings;
                if (saveScreenClosesOthers) {
                    a.close(QStringLiteral("Form2"));
                    a.close(QStringLiteral("DispList11"));
                }
            };
            return s;
        });
    }
    QString database() const { return root.file("Ban.mdb"); }
    QString abilityFile() const { return root.file("Nouriyoku.Text"); }
};
