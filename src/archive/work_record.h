#pragma once

#include "common/failure_reason.h"
#include "common/paths.h"

#include <QMap>
#include <QString>

#include <optional>

// A small record in the data root of a save or a restore that is changing files, written before
// the first file changes and removed once every change is done or undone. The start-up finds a
// record that a crash left behind and finishes or undoes that work.
using WorkRecord = QMap<QString, QString>;

QString saveRecordPath(const Paths& paths);    // Hozon.rec in the data root
QString restoreRecordPath(const Paths& paths); // Modosu.rec in the data root

// Writes the record whole (through a temporary file and a rename). False, with reason, on a failure.
bool writeWorkRecord(const QString& path, const WorkRecord& record, FailureReason* reason = nullptr);
// The record at path, or none when there is none or it cannot be read.
std::optional<WorkRecord> readWorkRecord(const QString& path);
