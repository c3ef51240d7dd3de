#include "common/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The file steps go through the C library and std::filesystem rather than QFile, so that the
// reason of a failure is the errno or error code of the very call that failed.
namespace {

std::filesystem::path fsPath(const QString& path)
{
    return QFileInfo(path).filesystemFilePath();
}

std::FILE* openFile(const QString& path, const char* mode)
{
#ifdef _WIN32
    const QString wideMode = QString::fromLatin1(mode);
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), reinterpret_cast<const wchar_t*>(wideMode.utf16()));
#else
    return std::fopen(QFile::encodeName(path).constData(), mode);
#endif
}

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

bool syncToDisk(std::FILE* f)
{
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// A temporary file's name beside path: "<name>.~<hex>".
QString temporaryName(const QString& path)
{
    return path + QStringLiteral(".~") + QString::number(QRandomGenerator::global()->generate(), 16);
}

// Writes bytes into a new temporary file beside target and renames it over target. A link at target
// is followed, so that the file it names is replaced, or made where it does not exist yet; the link
// stays. A loop of links leaves no target, and the replacement fails.
class Replacement {
public:
    explicit Replacement(const QString& target) : m_target(followedPath(target)) {}
    ~Replacement()
    {
        m_file.reset();
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }

    bool open(FailureReason* reason)
    {
        if (m_target.isEmpty())
            return failWith(reason, FailureReason::Other);
        // A file that may not be written is not replaced behind its owner's back.
        const QFileInfo existing(m_target);
        if (existing.exists() && !existing.isWritable())
            return failWith(reason, FailureReason::NoPermission);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString name = temporaryName(m_target);
            errno = 0;
            m_file.reset(openFile(name, "wbx"));
            if (m_file) {
                m_temporary = name;
                return true;
            }
            if (errno != EEXIST)
                return failWith(reason, reasonFromErrno(errno));
        }
        return failWith(reason, FailureReason::Other);
    }

    bool write(const char* data, qsizetype size, FailureReason* reason)
    {
        errno = 0;
        if (size > 0 && std::fwrite(data, 1, size_t(size), m_file.get()) != size_t(size))
            return failWith(reason, reasonFromErrno(errno ? errno : EIO));
        return true;
    }

    bool commit(FailureReason* reason)
    {
        errno = 0;
        if (std::fflush(m_file.get()) != 0 || !syncToDisk(m_file.get()))
            return failWith(reason, reasonFromErrno(errno ? errno : EIO));
        std::FILE* f = m_file.release();
        errno = 0;
        if (std::fclose(f) != 0)
            return failWith(reason, reasonFromErrno(errno ? errno : EIO));
        std::error_code error;
        if (QFileInfo::exists(m_target)) {
            // The new file keeps the permissions of the one it replaces.
            std::filesystem::permissions(fsPath(m_temporary),
                                         std::filesystem::status(fsPath(m_target), error).permissions(), error);
        }
        if (!renameOver(m_temporary, m_target, reason))
            return false;
        m_temporary.clear();
        return true;
    }

private:
    QString m_target;
    QString m_temporary;
    File m_file;
};

#ifndef _WIN32
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size_t(size));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= wrote;
    }
    return true;
}
#endif

} // namespace

std::optional<QByteArray> readWholeFile(const QString& path, FailureReason* reason)
{
    std::error_code error;
    const auto status = std::filesystem::status(fsPath(path), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        failWith(reason, FailureReason::Missing);
        return std::nullopt;
    }
    if (error) {
        failWith(reason, reasonFromErrorCode(error));
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
    errno = 0;
    const File in(openFile(path, "rb"));
    if (!in) {
        failWith(reason, reasonFromErrno(errno));
        return std::nullopt;
    }
    // Read straight into one buffer of the file's size, with a byte to spare to see the end at
    // once; a file that grows meanwhile is read to its end all the same.
    const std::uintmax_t expected = std::filesystem::file_size(fsPath(path), error);
    QByteArray bytes(qsizetype(error ? 0 : std::min<std::uintmax_t>(expected, 1u << 30)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        errno = 0;
        const size_t room = size_t(bytes.size() - filled);
        const size_t got = std::fread(bytes.data() + filled, 1, room, in.get());
        filled += qsizetype(got);
        if (got < room) {
            if (std::ferror(in.get())) {
                failWith(reason, reasonFromErrno(errno ? errno : EIO));
                return std::nullopt;
            }
            break;
        }
    }
    bytes.truncate(filled);
    return bytes;
}

bool copyFileReplacing(const QString& source, const QString& target, FailureReason* reason)
{
    const std::optional<QByteArray> bytes = readWholeFile(source, reason);
    return bytes && replaceFile(target, *bytes, reason);
}

bool replaceFile(const QString& target, const QByteArray& bytes, FailureReason* reason)
{
    Replacement out(target);
    return out.open(reason) && out.write(bytes.constData(), bytes.size(), reason) && out.commit(reason);
}

// Syncs the folders of both names of a rename that is done. A folder that cannot be synced (a file
// system that does not sync folders, one that is not readable) does not make the rename a failure,
// which would be untrue.
static void syncFoldersOfRename(const QString& from, const QString& target)
{
    const QString targetFolder = QFileInfo(target).absolutePath();
    const QString fromFolder = QFileInfo(from).absolutePath();
    syncFolder(targetFolder);
    if (fromFolder != targetFolder)
        syncFolder(fromFolder);
}

bool renameOver(const QString& from, const QString& target, FailureReason* reason)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(target), error);
    if (error)
        return failWith(reason, reasonFromErrorCode(error));
    syncFoldersOfRename(from, target);
    return true;
}

bool renameNoReplace(const QString& from, const QString& target, FailureReason* reason)
{
#ifdef _WIN32
    // _wrename never replaces an existing target.
    errno = 0;
    if (_wrename(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(target.utf16())) != 0)
        return failWith(reason, reasonFromErrno(errno));
#else
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray targetName = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, fromName.constData(), AT_FDCWD, targetName.constData(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return failWith(reason, reasonFromErrno(errno));
        // A file system without the flag: a hard link never replaces, and the old name then goes.
        if (::link(fromName.constData(), targetName.constData()) != 0)
            return failWith(reason, reasonFromErrno(errno));
        ::unlink(fromName.constData());
    }
#endif
    syncFoldersOfRename(from, target);
    return true;
}

bool syncFolder(const QString& folder)
{
#ifdef _WIN32
    Q_UNUSED(folder);
    return true;
#else
    Descriptor dir;
    dir.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0)
        return false;
    // Some file systems cannot sync a folder; their renames are as lasting as they get.
    return ::fsync(dir.fd) == 0 || errno == EINVAL || errno == ENOTSUP;
#endif
}

EntryKind entryKind(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(fsPath(path), error);
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
        return EntryKind::None;
    case std::filesystem::file_type::regular:
        return EntryKind::File;
    case std::filesystem::file_type::symlink:
        return EntryKind::Link;
    case std::filesystem::file_type::directory:
        return EntryKind::Folder;
    default:
        return error ? EntryKind::None : EntryKind::Other;
    }
}

QString followedPath(const QString& path)
{
    // As many links as the system itself follows on one path.
    constexpr int kLinkLimit = 40;
    QString at = path;
    for (int step = 0; step < kLinkLimit; ++step) {
        if (entryKind(at) != EntryKind::Link)
            return at;
        std::error_code error;
        const std::filesystem::path named = std::filesystem::read_symlink(fsPath(at), error);
        if (error)
            return {};
#ifdef _WIN32
        const QString target = QString::fromStdWString(named.wstring());
#else
        const QString target = QFile::decodeName(QByteArray(named.c_str()));
#endif
        at = QDir::cleanPath(QDir::isAbsolutePath(target) ? target : QFileInfo(at).absolutePath() + u'/' + target);
    }
    return {};
}

bool writeOwnFile(const QString& path, const QByteArray& bytes, FailureReason* reason)
{
#ifdef _WIN32
    // Windows makes no links without rights that this program never asks for.
    return replaceFile(path, bytes, reason);
#else
    QString temporary;
    Descriptor out;
    for (int attempt = 0; attempt < 8 && out.fd < 0; ++attempt) {
        temporary = temporaryName(path);
        out.fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        if (out.fd < 0 && errno != EEXIST)
            return failWith(reason, reasonFromErrno(errno));
    }
    if (out.fd < 0)
        return failWith(reason, FailureReason::Other);
    const auto fail = [&](int error) {
        ::close(out.fd);
        out.fd = -1;
        ::unlink(QFile::encodeName(temporary).constData());
        return failWith(reason, reasonFromErrno(error ? error : EIO));
    };
    errno = 0;
    if (!writeAll(out.fd, bytes.constData(), bytes.size()) || ::fsync(out.fd) != 0)
        return fail(errno);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (!renameOver(temporary, path, reason)) {
        ::unlink(QFile::encodeName(temporary).constData());
        return false;
    }
    return true;
#endif
}

std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit, FailureReason* reason)
{
    switch (entryKind(path)) {
    case EntryKind::File:
        break;
    case EntryKind::None:
        failWith(reason, FailureReason::Missing);
        return std::nullopt;
    default:
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
#ifdef _WIN32
    std::error_code error;
    if (std::filesystem::file_size(fsPath(path), error) > std::uintmax_t(limit) && !error) {
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readWholeFile(path, reason);
    if (bytes && bytes->size() > limit) {
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
    return bytes;
#else
    // Not blocking: a pipe put there after the look above is never waited on.
    Descriptor in;
    in.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
        failWith(reason, errno == ELOOP ? FailureReason::Other : reasonFromErrno(errno));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > limit) {
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(std::min<qint64>(limit, st.st_size)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit + 1, qint64(bytes.size()) * 2)));
        }
        const ssize_t got = ::read(in.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failWith(reason, reasonFromErrno(errno));
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit) {
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
    bytes.truncate(filled);
    return bytes;
#endif
}

bool removeOwnFile(const QString& path, FailureReason* reason)
{
    const EntryKind kind = entryKind(path);
    if (kind == EntryKind::None)
        return true;
    if (kind == EntryKind::Folder)
        return failWith(reason, FailureReason::Other);
    std::error_code error;
    std::filesystem::remove(fsPath(path), error);
    syncFolder(QFileInfo(path).absolutePath());
    if (entryKind(path) == EntryKind::None)
        return true;
    return failWith(reason, error ? reasonFromErrorCode(error) : FailureReason::Other);
}

bool makeFolder(const QString& path, FailureReason* reason)
{
    std::error_code error;
    if (std::filesystem::create_directory(fsPath(path), error))
        return true;
    // create_directory reports an existing folder as no error and no folder made.
    return failWith(reason, error ? reasonFromErrorCode(error) : reasonFromErrno(EEXIST));
}
