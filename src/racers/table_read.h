#pragma once

#include "common/failure_reason.h"

#include <QString>

class RecordSet;

// The notice for a racer table that could not be read: what could not be done because of it, the
// file as the platform writes it and why, "[Ban.mdb]を読めないため、<what>（<path>）：<why>".
// A table that could not be read is never told as an empty one.
QString tableNotReadText(const RecordSet& recordSet, const QString& what, FailureReason reason);
// The same with the reason the record set's last failure gives.
QString tableNotReadText(const RecordSet& recordSet, const QString& what);

// How to try again once the file can be read: the step that reads the table again, after closing
// the program that holds the file (or mending the file, for any other reason).
QString tryAgainText(FailureReason reason, const QString& step);

// The notice of a screen whose read of the table failed: that the racers shown are the ones read
// before, or, when none are held, that none can be shown and how to try again (step).
QString tableUnreadText(const RecordSet& recordSet, FailureReason reason, const QString& step);

// Reads the table again, keeping the current racer current. While rows read whole are held and the file
// cannot be read now (another program holds it, its table is gone), the rows last read stay as
// they are. A row being typed into is never dropped: then nothing is read. None when the rows
// held are the table as read now or were kept for a row being typed; otherwise why the file
// could not be read.
FailureReason rereadKeepingRows(RecordSet& recordSet);
