/*
 * Reads and writes code page 932 text files. readDelimitedItems loads a whole file, decodes it and
 * hands the text to splitDelimitedItems, which cuts it into items at commas and line ends.
 * writeCp932File encodes the text first and replaces the file only when every character encodes.
 */
#include "common/text_file.h"

#include "common/file_ops.h"

#include "common/cp932.h"

#include <QFile>

QStringList splitDelimitedItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && text[i] == u' ')
            ++i;
        // Blanks after an item's last character stay in it: " a ,b" gives "a " and "b".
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
        // A CRLF, a lone CR or a lone LF each end one line, so "a,\n" gives "a" and an empty item,
        // while a final line break adds no item.
        if (text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
    return items;
}

std::optional<QStringList> readDelimitedItems(const QString& path)
{
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return splitDelimitedItems(Cp932::decode(*bytes));
}

WriteResult writeCp932File(const QString& path, const QString& text, FailureReason* reason)
{
    const std::optional<QByteArray> bytes = Cp932::encode(text);
    if (!bytes)
        return WriteResult::Unencodable;
    return replaceFile(path, *bytes, reason) ? WriteResult::Written : WriteResult::Failed;
}
