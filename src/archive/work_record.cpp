#include "archive/work_record.h"

#include "common/file_ops.h"

#include <QByteArrayList>
#include <QFileInfo>

QString saveRecordPath(const Paths& paths)
{
    return paths.inRoot(QStringLiteral("Hozon.rec"));
}

QString restoreRecordPath(const Paths& paths)
{
    return paths.inRoot(QStringLiteral("Modosu.rec"));
}

// One "key=value" line an entry; the value percent-encoded, since a day name may hold a line break.
bool writeWorkRecord(const QString& path, const WorkRecord& record, FailureReason* reason)
{
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8().toPercentEncoding() + '\n';
    return replaceFile(path, text, reason);
}

std::optional<WorkRecord> readWorkRecord(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const std::optional<QByteArray> text = readWholeFile(path);
    if (!text)
        return std::nullopt;
    WorkRecord record;
    for (const QByteArray& line : text->split('\n')) {
        const qsizetype at = line.indexOf('=');
        if (at > 0)
            record.insert(QString::fromUtf8(line.left(at)),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(at + 1))));
    }
    return record;
}
