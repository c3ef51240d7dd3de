#include "common/text_file.h"

#include "common/cp932.h"

#include <QFile>
#include <QSaveFile>

QStringList splitDelimitedItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && text[i] == u' ')
            ++i;
        const qsizetype start = i;
        while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        items.append(text.mid(start, i - start));
        if (i >= n)
            break;
        if (text[i] == u',') {
            ++i;
            continue;
        }
        if (text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
    return items;
}

std::optional<QStringList> readDelimitedItems(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return splitDelimitedItems(Cp932::decode(bytes));
}

WriteResult writeCp932File(const QString& path, const QString& text)
{
    const std::optional<QByteArray> bytes = Cp932::encode(text);
    if (!bytes)
        return WriteResult::Unencodable;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::Failed;
    // QSaveFile's commit does not notice a failed flush of its buffer (a full disk): flush first.
    if (file.write(*bytes) != bytes->size() || !file.flush()) {
        file.cancelWriting();
        return WriteResult::Failed;
    }
    return file.commit() ? WriteResult::Written : WriteResult::Failed;
}
