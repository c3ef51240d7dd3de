#include "archive/day_mark.h"

#include "archive/save_day.h"
#include "common/file_ops.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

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

// Reads the mark when it is a plain file (not through a link) of at most kDayMarkMaxSize bytes;
// a pipe, or a larger file, is refused unread.
MarkRead readMark(const QString& path, QByteArray& out)
{
    if (!entryExists(path))
        return MarkRead::Absent;
    std::optional<QByteArray> bytes = readOwnFile(path, kDayMarkMaxSize);
    if (!bytes)
        return MarkRead::Refused;
    out = std::move(*bytes);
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
