/*
 * Keeps the records that saves and restores leave in the data root, and checks any such file
 * strictly before anything is done by it. writeWorkRecord turns a map into lines of a key, "=" and
 * a percent-encoded UTF-8 value. readWorkRecord accepts only that exact form and gives Unchecked
 * for anything else. setRecordAside renames such a file out of the way, and setAsideRecords finds
 * the renamed files again. fileProof, provenFile and matchesProof tie a record to the exact bytes
 * of the files it names, and folderInDataTree confines a named folder to the data folder.
 */
#include "archive/work_record.h"

#include "common/file_ops.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

QString saveRecordPath(const Paths& paths)
{
    return paths.inRoot(QStringLiteral("Hozon.rec"));
}

QString restoreRecordPath(const Paths& paths)
{
    return paths.inRoot(QStringLiteral("Modosu.rec"));
}

namespace {
// The own file of a record can be as long as a proof of each file a save or restore names.
constexpr qint64 kProvenFileLimit = qint64(1) << 30;

// A key is 1 to 64 letters, digits, '.', '_' or '-'. fromLatin1 gives one character per byte, so a
// byte outside ASCII never matches the pattern.
bool isKey(const QByteArray& key)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return form.match(QString::fromLatin1(key)).hasMatch();
}
} // namespace

// One "key=value" line an entry; the value percent-encoded, since a day name may hold a line break.
bool writeWorkRecord(const QString& path, const WorkRecord& record, FailureReason* reason)
{
    // QMap iterates in key order, so the same record always gives the same bytes, for example
    // {"day": "a b"} gives "day=a%20b\n". Keys are written raw, so only keys that pass isKey are
    // read back.
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8().toPercentEncoding() + '\n';
    return writeOwnFile(path, text, reason);
}

RecordState readWorkRecord(const QString& path, WorkRecord* record)
{
    // A link, folder or other entry that is not a plain file is judged Unchecked without being
    // opened.
    const EntryKind kind = entryKind(path);
    if (kind == EntryKind::None)
        return RecordState::Missing;
    if (kind != EntryKind::File)
        return RecordState::Unchecked;
    const std::optional<QByteArray> text = readOwnFile(path, kWorkRecordLimit);
    // The form the writer gives: whole lines of a key, "=" and a percent-encoded value.
    if (!text || text->isEmpty() || !text->endsWith('\n'))
        return RecordState::Unchecked;
    WorkRecord read;
    // The text ends with '\n', so split leaves one empty piece at the end, which removeLast drops;
    // an empty line inside the text stays and fails the '=' test below.
    QByteArrayList lines = text->split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const qsizetype at = line.indexOf('=');
        // at <= 0 refuses both a line without '=' (indexOf gives -1) and a line with an empty key.
        if (at <= 0 || !isKey(line.left(at)))
            return RecordState::Unchecked;
        const QByteArray encoded = line.mid(at + 1);
        // toPercentEncoding writes only printable ASCII other than space, so a space, control byte
        // or byte from 0x80 up fails one of the two tests whether char is signed or not.
        for (const char c : encoded)
            if (c <= ' ' || c > '~')
                return RecordState::Unchecked;
        // A fresh decoder for each value, so hasError speaks of this value alone; invalid UTF-8
        // behind the escapes, such as a lone "%FF", refuses the whole record.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString value = utf8(QByteArray::fromPercentEncoding(encoded));
        const QString key = QString::fromLatin1(line.left(at));
        if (utf8.hasError() || read.contains(key))
            return RecordState::Unchecked;
        read.insert(key, value);
    }
    // The map is handed out only once every line has passed, so a caller never gets a half-read
    // record.
    if (record)
        *record = read;
    return RecordState::Read;
}

bool removeWorkRecord(const QString& path)
{
    return removeOwnFile(path);
}

UncheckedRecord setRecordAside(const QString& path)
{
    UncheckedRecord aside{QFileInfo(path).fileName(), QString()};
    // Tries "-unchecked", then "-unchecked2" to "-unchecked99", skipping names where anything
    // stands. The loop stops at the first free name whether or not the rename works, so setAsideAs
    // stays empty both when it fails and when all 99 names are taken.
    for (int n = 1; n < 100; ++n) {
        const QString name = aside.name + QStringLiteral("-unchecked") + (n > 1 ? QString::number(n) : QString());
        const QString target = QFileInfo(path).dir().filePath(name);
        if (entryKind(target) != EntryKind::None)
            continue;
        if (renameOver(path, target))
            aside.setAsideAs = name;
        break;
    }
    return aside;
}

QList<SetAsideRecord> setAsideRecords(const QString& path, SetAsideScope scope)
{
    const QFileInfo info(path);
    // The names setRecordAside gives: "-unchecked", then "-unchecked2" to "-unchecked99".
    const QRegularExpression form(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                  QStringLiteral("-unchecked([2-9]|[1-9][0-9])?$"));
    QList<SetAsideRecord> records;
    const QDir folder = info.dir();
    // Hidden and system entries are listed too. Sorting by name puts "-unchecked10" before
    // "-unchecked2".
    for (const QString& name :
         folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!form.match(name).hasMatch() || entryKind(folder.filePath(name)) != EntryKind::File)
            continue;
        SetAsideRecord aside{name, false, {}};
        // A set-aside file gets the same checks as a live record.
        aside.read = readWorkRecord(folder.filePath(name), &aside.record) == RecordState::Read;
        if (aside.read || scope == SetAsideScope::EveryFile)
            records << aside;
    }
    return records;
}

// For example, the three bytes "abc" give "3 " followed by the 64 lowercase hex digits of their
// SHA-256.
QString fileProof(const QByteArray& bytes)
{
    return QString::number(bytes.size()) + u' ' +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isFileProof(const QString& proof)
{
    // Uppercase hex is refused, since fileProof writes only lowercase.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,12} [0-9a-f]{64}$"));
    return form.match(proof).hasMatch();
}

std::optional<QByteArray> provenFile(const QString& path, const QString& proof)
{
    if (!isFileProof(proof))
        return std::nullopt;
    // The size in the proof is held to kProvenFileLimit (1 GiB) and then given as the read limit,
    // so no proof makes the program read more than that.
    const qint64 size = proof.section(u' ', 0, 0).toLongLong();
    if (size > kProvenFileLimit)
        return std::nullopt;
    std::optional<QByteArray> bytes = readOwnFile(path, size);
    // The bytes read must give the very same proof, so a file of the right size but other content
    // is refused.
    if (!bytes || fileProof(*bytes) != proof)
        return std::nullopt;
    return bytes;
}

bool matchesProof(const QString& path, const QString& proof)
{
    return provenFile(path, proof).has_value();
}

std::optional<QString> folderInDataTree(const Paths& paths, const QString& folder)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return std::nullopt;
    // Both bounds are compared as canonical paths, so links in them do not spoil the prefix test;
    // if either cannot be resolved, no folder is accepted.
    const QString dataFolder = QFileInfo(paths.dataFolder()).canonicalFilePath();
    const QString root = QFileInfo(paths.root()).canonicalFilePath();
    if (dataFolder.isEmpty() || root.isEmpty())
        return std::nullopt;
    const QFileInfo info(QDir::cleanPath(folder));
    QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty()) {
        // A folder not there (yet): its parent must be, and the name one step below it.
        if (entryKind(info.filePath()) != EntryKind::None)
            return std::nullopt; // a dangling link or what cannot be resolved
        const QString parent = QFileInfo(info.path()).canonicalFilePath();
        if (parent.isEmpty() || info.fileName().isEmpty() || info.fileName() == QStringLiteral(".") ||
            info.fileName() == QStringLiteral(".."))
            return std::nullopt;
        resolved = parent + u'/' + info.fileName();
    } else if (!QFileInfo(resolved).isDir()) {
        return std::nullopt;
    }
    // The appended '/' refuses the data folder itself and a sibling such as "/d/data2" beside
    // "/d/data"; the last two tests refuse the root and any folder above it.
    if (!resolved.startsWith(dataFolder + u'/') || resolved == root || root.startsWith(resolved + u'/'))
        return std::nullopt;
    return resolved;
}
