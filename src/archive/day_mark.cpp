#include "archive/day_mark.h"

#include "common/file_ops.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {
const QByteArray kHeading = "Corvaline day 1";

QByteArray hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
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
    const QString markPath = dir.filePath(kDayMarkName);
    if (!QFileInfo::exists(markPath))
        return MarkCheck::Unmarked;
    const std::optional<QByteArray> mark = readWholeFile(markPath);
    if (!mark)
        return MarkCheck::Mismatch;
    const QList<QByteArray> lines = mark->split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kHeading)
        return MarkCheck::Mismatch;
    int named = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            return MarkCheck::Mismatch;
        const QString name = QString::fromUtf8(fields[0]);
        std::optional<QByteArray> bytes;
        for (const MarkedFile& o : overrides)
            if (o.name == name)
                bytes = o.bytes;
        if (!bytes)
            bytes = readWholeFile(dir.filePath(name));
        if (!bytes || QByteArray::number(bytes->size()) != fields[1] || hashOf(*bytes) != fields[2])
            return MarkCheck::Mismatch;
        ++named;
    }
    return named > 0 ? MarkCheck::Matches : MarkCheck::Mismatch;
}
