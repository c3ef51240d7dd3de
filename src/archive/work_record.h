#pragma once

#include "common/failure_reason.h"
#include "common/paths.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// A small record in the data root of a save or a restore that is changing files, written before
// the first file changes and removed once every change is done or undone. The start-up finds a
// record that a crash left behind and finishes or undoes that work. What the record would remove
// or rename, it proves by the size and SHA-256 of the file the program put there; a record, like
// anything else in the data root, may also be left there by someone else, so it is checked whole
// before anything is done by it.
using WorkRecord = QMap<QString, QString>;

QString saveRecordPath(const Paths& paths);    // Hozon.rec in the data root
QString restoreRecordPath(const Paths& paths); // Modosu.rec in the data root

// A record is never longer than this; a longer file is no record of this program's.
inline constexpr qint64 kWorkRecordLimit = 64 * 1024;

// Writes the record whole, as the program's own file (never through a link), and syncs its
// folder. False, with reason, on a failure.
bool writeWorkRecord(const QString& path, const WorkRecord& record, FailureReason* reason = nullptr);

enum class RecordState {
    Missing,   // no entry of that name
    Read,      // a record of this program's form
    Unchecked, // something else stands there: a link, a folder, a pipe, a huge or binary file, a
               // file that cannot be read or that is not of the record's form
};
// Reads the record at path, never through a link and never more than kWorkRecordLimit bytes.
// record is set only when the state is Read.
RecordState readWorkRecord(const QString& path, WorkRecord* record);

// Removes the record, syncs its folder. True when it is gone.
bool removeWorkRecord(const QString& path);

// A record that failed its checks, renamed so that it is not acted on again; nothing it names was
// touched.
struct UncheckedRecord {
    QString name;       // Hozon.rec or Modosu.rec
    QString setAsideAs; // the name it now has beside it; empty when it could not be renamed
};
// Renames the record at path to "<name>-unchecked" (or "-unchecked2" and on where that is taken).
UncheckedRecord setRecordAside(const QString& path);

// A record set aside beside the record's place, read again: the files it names are left for the
// user, so that a later start, save or restore never removes or writes over them.
struct SetAsideRecord {
    QString name;      // its name now, "Hozon.rec-unchecked" say
    bool read = false; // it is of the record's form; record is set only then
    WorkRecord record;
};
enum class SetAsideScope {
    Records,   // only those of the record's form
    EveryFile, // every plain file under a set-aside name, also one that is not of that form
};
// The records that setRecordAside left beside path ("<name>-unchecked", "-unchecked2" … "-unchecked99"),
// in the order of their names. Only plain files are among them: anything else under such a name (a
// link, a folder, a pipe) is none of the program's and names nothing. A plain file that is not of
// the record's form names nothing that can be known; it is among them only for EveryFile.
QList<SetAsideRecord> setAsideRecords(const QString& path, SetAsideScope scope = SetAsideScope::Records);

// The proof a record keeps of a file's bytes: "<size> <SHA-256 in hex>".
QString fileProof(const QByteArray& bytes);
// Whether the text is a proof at all (of the form fileProof writes).
bool isFileProof(const QString& proof);
// The bytes of the program's own file at path (read as readOwnFile does) when they match the proof.
std::optional<QByteArray> provenFile(const QString& path, const QString& proof);
// The file at path matches the proof: it is a plain file (not a link) of that size and hash.
bool matchesProof(const QString& path, const QString& proof);

// The path of the folder with links resolved when it lies inside the data folder of the data root
// (ZiZeziZedo), neither the data folder nor the data root itself; none otherwise. A folder that
// does not exist is judged by its parent, which must.
std::optional<QString> folderInDataTree(const Paths& paths, const QString& folder);
