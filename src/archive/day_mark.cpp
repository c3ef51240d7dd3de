#include "archive/day_mark.h"

#include "archive/save_day.h"
#include "common/file_ops.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>

#ifdef _WIN32
#include <cstdio>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kHeading = "Corvaline day 1";

QByteArray hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool isHexDigest(const QByteArray& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A size as the mark writes it: decimal digits, no sign, no leading zero.
std::optional<qint64> sizeField(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 18 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

std::filesystem::path fsPath(const QString& path)
{
    return QFileInfo(path).filesystemFilePath();
}

// Whether an entry of that name is in the folder, a link (even a broken one) included.
bool entryExists(const QString& path)
{
    // An entry that cannot be looked at is taken as there.
    std::error_code error;
    return std::filesystem::symlink_status(fsPath(path), error).type() != std::filesystem::file_type::not_found;
}

enum class MarkRead { Absent, Refused, Read };

// Reads the mark when it is a regular file (not through a link) of at most kDayMarkMaxSize bytes.
// Its size and kind are seen before it is opened, and again on the opened file, so that a pipe
// or a large file put in its place meanwhile is not read either.
MarkRead readMark(const QString& path, QByteArray& out)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(fsPath(path), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return MarkRead::Absent;
    if (error || status.type() != std::filesystem::file_type::regular)
        return MarkRead::Refused;
    const std::uintmax_t size = std::filesystem::file_size(fsPath(path), error);
    if (error || size > std::uintmax_t(kDayMarkMaxSize))
        return MarkRead::Refused;
#ifdef _WIN32
    std::FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb");
    if (!f)
        return MarkRead::Refused;
    QByteArray bytes(kDayMarkMaxSize + 1, Qt::Uninitialized);
    const size_t got = std::fread(bytes.data(), 1, size_t(bytes.size()), f);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed || qint64(got) > kDayMarkMaxSize)
        return MarkRead::Refused;
    bytes.truncate(qsizetype(got));
#else
    // O_NOFOLLOW: no link is followed; O_NONBLOCK: a pipe swapped in does not hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return MarkRead::Refused;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > kDayMarkMaxSize) {
        ::close(fd);
        return MarkRead::Refused;
    }
    // One byte to spare shows a file that grew past the bound meanwhile.
    QByteArray bytes(kDayMarkMaxSize + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return MarkRead::Refused;
        }
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    ::close(fd);
    if (filled > kDayMarkMaxSize)
        return MarkRead::Refused;
    bytes.truncate(filled);
#endif
    out = bytes;
    return MarkRead::Read;
}

struct MarkLine {
    QString name;
    qint64 size = 0;
    QByteArray hash;
};

// The lines of a mark, or none when it is not one a save writes: the heading, then for each day
// file at most once its name, size and hash. Blank lines and line ends of either kind are taken.
std::optional<QList<MarkLine>> parseMark(const QByteArray& mark)
{
    const QList<QByteArray> lines = mark.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kHeading)
        return std::nullopt;
    QList<MarkLine> entries;
    QSet<QString> named;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            return std::nullopt;
        const QString name = QString::fromUtf8(fields[0]);
        const std::optional<qint64> size = sizeField(fields[1]);
        if (!kDayFiles.contains(name) || named.contains(name) || !size || !isHexDigest(fields[2]))
            return std::nullopt;
        named.insert(name);
        entries << MarkLine{name, *size, fields[2]};
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

} // namespace

QByteArray dayMark(const QList<MarkedFile>& files)
{
    QByteArray mark = kHeading + "\r\n";
    for (const MarkedFile& f : files)
        mark += f.name.toUtf8() + '\t' + QByteArray::number(f.bytes.size()) + '\t' + hashOf(f.bytes) + "\r\n";
    return mark;
}

MarkCheck checkDayMark(const QString& folder, const QList<MarkedFile>& overrides)
{
    const QDir dir(folder);
    QByteArray mark;
    switch (readMark(dir.filePath(kDayMarkName), mark)) {
    case MarkRead::Absent:
        return MarkCheck::Unmarked;
    case MarkRead::Refused:
        return MarkCheck::Mismatch;
    case MarkRead::Read:
        break;
    }
    const std::optional<QList<MarkLine>> entries = parseMark(mark);
    if (!entries)
        return MarkCheck::Mismatch;

    const auto overridden = [&overrides](const QString& name) -> const MarkedFile* {
        for (const MarkedFile& o : overrides)
            if (o.name == name)
                return &o;
        return nullptr;
    };
    // Every day file the folder holds belongs to the save the mark tells of.
    for (const QString& name : kDayFiles) {
        const bool named = std::any_of(entries->cbegin(), entries->cend(),
                                       [&name](const MarkLine& line) { return line.name == name; });
        if (!named && (overridden(name) || entryExists(dir.filePath(name))))
            return MarkCheck::Mismatch;
    }
    for (const MarkLine& line : *entries) {
        std::optional<QByteArray> bytes;
        if (const MarkedFile* o = overridden(line.name)) {
            bytes = o->bytes;
        } else {
            // A file of another size differs without being read.
            const QString path = dir.filePath(line.name);
            const QFileInfo info(path);
            if (!info.isFile() || info.size() != line.size)
                return MarkCheck::Mismatch;
            bytes = readWholeFile(path);
        }
        if (!bytes || bytes->size() != line.size || hashOf(*bytes) != line.hash)
            return MarkCheck::Mismatch;
    }
    return MarkCheck::Matches;
}
