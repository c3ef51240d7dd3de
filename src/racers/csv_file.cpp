/*
 * Turns racer rows into the text of the CSV file and writes it in code page 932. Each row becomes
 * one line through buildCsvLine, and csvFileText adds the closing CR LF. firstUnencodableCsvRow
 * tests each finished line, quotes and CR LF included, so a caller can find the first row that
 * writeCsvFile could not hold.
 */
#include "racers/csv_file.h"

#include "common/cp932.h"
#include "db/record_set.h"

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
constexpr int kNameField = 1;
} // namespace

QString trimCsvCell(const QString& cell)
{
    qsizetype start = 0;
    qsizetype end = cell.size();
    // Only U+0020 is trimmed: "  ab c " gives start 2 and end 6, so "ab c".
    while (start < end && cell[start] == u' ')
        ++start;
    while (end > start && cell[end - 1] == u' ')
        --end;
    return cell.mid(start, end - start);
}

QString buildCsvLine(const QStringList& cells)
{
    QString line;
    // Counts the fixed field count, not cells.size(): a short row gets empty cells, and extra
    // cells are dropped.
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (f > 0)
            line += u',';
        const QString text = trimCsvCell(cells.value(f));
        if (f == kNameField)
            line += u'"' + text + u'"';
        else
            line += text;
    }
    return line + kLineEnd;
}

QString buildCsvText(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows)
        text += buildCsvLine(row);
    return text;
}

QString csvFileText(const QString& csvText)
{
    return csvText + kLineEnd;
}

int firstUnencodableCsvRow(const QList<QStringList>& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        if (!Cp932::canEncode(buildCsvLine(rows[r])))
            return r;
    }
    return -1;
}

WriteResult writeCsvFile(const QString& path, const QString& csvText, FailureReason* reason)
{
    return writeCp932File(path, csvFileText(csvText), reason);
}
