#pragma once
// A small tmpfs for tests of full and read-only file systems (needs the right to mount).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A small tmpfs mounted on a folder; unmounted when it goes.
class Tmpfs {
public:
    explicit Tmpfs(const QString& where, const QString& size) : m_where(where)
    {
        QDir().mkpath(where);
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", where}) == 0;
    }
    ~Tmpfs()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {"-l", m_where});
    }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() const
    {
        return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", m_where}) == 0;
    }
    // Fills the file system up with one file, as far as it goes.
    bool fill() const
    {
        QFile f(m_where + QStringLiteral("/filler"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        // Not one more byte fits.
        QFile probe(m_where + QStringLiteral("/probe"));
        const bool full = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
        probe.remove();
        return full;
    }

private:
    QString m_where;
    bool m_mounted = false;
};
