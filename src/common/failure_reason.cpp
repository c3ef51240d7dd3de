/*
 * Maps the failures that SQLite, errno, std::error_code and Qt file devices report onto one
 * FailureReason, and turns that into the text shown to the user. reasonFromErrorCode and
 * reasonFromFile both rest on reasonFromErrno. reasonFromSqlite looks at extended codes first and
 * at the primary code after.
 */
#include "common/failure_reason.h"

#include <QFileDevice>

#include <sqlite3.h>

#include <cerrno>

FailureReason reasonFromSqlite(int resultCode)
{
    // Extended codes are matched first because several of them mean something other than their
    // primary code. SQLITE_READONLY_DIRECTORY would otherwise be NoPermission, and every
    // SQLITE_IOERR code would be Other.
    switch (resultCode) {
    case SQLITE_READONLY_DIRECTORY: // no journal can be made beside the file
    case SQLITE_READONLY_CANTINIT:  // nor the shared-memory file of a WAL
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_DELETE: // a journal that cannot be removed again
        return FailureReason::FolderNotWritable;
    case SQLITE_READONLY_DBMOVED:
        return FailureReason::FileMoved;
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_FSTAT:
    case SQLITE_IOERR_SEEK:
    case SQLITE_IOERR_MMAP:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_CORRUPTFS:
    case SQLITE_IOERR_DATA:
        return FailureReason::DeviceError;
    case SQLITE_IOERR_NOMEM:
        return FailureReason::OutOfMemory;
    case SQLITE_CANTOPEN_ISDIR: // a folder where the file should be
        return FailureReason::NotADatabase;
    default:
        break;
    }
    // The low byte of an extended code is its primary code, so an extended code not listed above,
    // such as SQLITE_BUSY_SNAPSHOT, still maps by its class, here to InUse.
    switch (resultCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return FailureReason::None;
    case SQLITE_FULL:
        return FailureReason::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return FailureReason::NoPermission;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FailureReason::InUse;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return FailureReason::NotADatabase;
    // Any other failure to open, with the folder case already taken above.
    case SQLITE_CANTOPEN:
        return FailureReason::Missing;
    case SQLITE_NOMEM:
        return FailureReason::OutOfMemory;
    default:
        return FailureReason::Other;
    }
}

FailureReason reasonFromErrno(int error)
{
    switch (error) {
    case 0:
        return FailureReason::None;
    // A used-up quota counts as a full disk. The #if guards keep the code building where a name is
    // not defined, and EWOULDBLOCK is listed only where it differs from EAGAIN, since a repeated
    // case label would not compile.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FailureReason::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureReason::NoPermission;
    case EBUSY:
    case EAGAIN:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return FailureReason::InUse;
    case ENOENT:
    case ENOTDIR:
        return FailureReason::Missing;
    default:
        return FailureReason::Other;
    }
}

FailureReason reasonFromErrorCode(const std::error_code& error)
{
    // An empty code means success.
    if (!error)
        return FailureReason::None;
#ifndef _WIN32
    // Here the system's codes are errno values, also those that std::errc does not name.
    if (error.category() == std::system_category())
        return reasonFromErrno(error.value());
#endif
    // Elsewhere the code is reduced to its portable condition, and only a generic (errno)
    // condition is understood.
    const std::error_condition condition = error.default_error_condition();
    if (condition.category() == std::generic_category())
        return reasonFromErrno(condition.value());
    return FailureReason::Other;
}

FailureReason reasonFromFile(const QFileDevice& file, int systemError)
{
    if (file.error() == QFileDevice::NoError)
        return FailureReason::None;
    // The system's error is used first when it names a specific reason; Qt's own kind of error is
    // only the fallback.
    const FailureReason said = reasonFromErrno(systemError);
    if (said != FailureReason::None && said != FailureReason::Other)
        return said;
    // Qt files a full disk as a resource error, and so too a process out of file handles.
    if (file.error() == QFileDevice::ResourceError && systemError != EMFILE && systemError != ENFILE)
        return FailureReason::DiskFull;
    // A permissions error is NoPermission; any other Qt error is Other.
    return file.error() == QFileDevice::PermissionsError ? FailureReason::NoPermission : FailureReason::Other;
}

QString reasonText(FailureReason reason)
{
    // None gives empty text. Other, and any value the switch does not name, falls through to the
    // general message below.
    switch (reason) {
    case FailureReason::None:
        return {};
    case FailureReason::DiskFull:
        return QStringLiteral("ディスクがいっぱいです");
    case FailureReason::NoPermission:
        return QStringLiteral("書き込む権限がありません");
    case FailureReason::InUse:
        return QStringLiteral("ほかのプログラムが使っています");
    case FailureReason::NotADatabase:
        return QStringLiteral("データベースではありません");
    case FailureReason::Missing:
        return QStringLiteral("ファイルがありません");
    case FailureReason::NoTable:
        return QStringLiteral("[Sensyu]の表がありません");
    case FailureReason::WrongShape:
        return QStringLiteral("[Sensyu]の表の形が違います");
    case FailureReason::RowGone:
        return QStringLiteral("この選手の行は、ほかで消されたか別の選手に変わっています");
    case FailureReason::FolderNotWritable:
        return QStringLiteral("ファイルのあるフォルダに書き込めません");
    case FailureReason::DeviceError:
        return QStringLiteral("ディスクの読み書きに失敗しました");
    case FailureReason::FileMoved:
        return QStringLiteral("開いている間にファイルが移されたか消されました");
    case FailureReason::OutOfMemory:
        return QStringLiteral("メモリが足りません");
    case FailureReason::Other:
        break;
    }
    return QStringLiteral("読み書きできませんでした");
}
