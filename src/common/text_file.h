#pragma once

#include "common/failure_reason.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reads a code page 932 text file as a list of comma-delimited items: blanks that lead an
// item are skipped, and a comma or the end of a line ends it. No result when the file cannot
// be read.
std::optional<QStringList> readDelimitedItems(const QString& path);
QStringList splitDelimitedItems(const QString& text);

enum class WriteResult { Written, Unencodable, Failed };

// Replaces a file with the text in code page 932, through a temporary file in the same folder.
// A character that code page 932 cannot hold writes nothing.
WriteResult writeCp932File(const QString& path, const QString& text, FailureReason* reason = nullptr);
