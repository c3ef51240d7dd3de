#pragma once

#include "common/text_file.h"

#include <QList>
#include <QString>
#include <QStringList>

// Ban10.csv: one line a racer row, eleven fields in record order, only the name between double
// quotes (a quote or comma inside it is written unchanged), CR LF after every line and one more
// CR LF at the end of the file. No header line.

// A cell's text without the ASCII blanks at its ends; blanks inside it and ideographic spaces
// stay, so a name keeps the form the card gives it.
QString trimCsvCell(const QString& cell);

// One row's line, its CR LF included. Missing cells count as empty.
QString buildCsvLine(const QStringList& cells);

// The lines of all rows, in order; empty for no rows.
QString buildCsvText(const QList<QStringList>& rows);

// What the file holds: the text of the lines followed by one more CR LF.
QString csvFileText(const QString& csvText);

// The index of the first row holding a character that code page 932 cannot hold; -1 for none.
int firstUnencodableCsvRow(const QList<QStringList>& rows);

// Replaces the file with the lines and the closing CR LF, in code page 932.
WriteResult writeCsvFile(const QString& path, const QString& csvText, FailureReason* reason = nullptr);
