#include "common/failure_reason.h"

#include <QFileDevice>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

FailureReason reasonFromSqlite(int resultCode)
{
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
    case SQLITE_CANTOPEN:
        return FailureReason::Missing;
    default:
        return FailureReason::Other;
    }
}

FailureReason reasonFromErrno(int error)
{
    switch (error) {
    case 0:
        return FailureReason::None;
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

FailureReason reasonFromFile(const QFileDevice& file)
{
    if (file.error() == QFileDevice::NoError)
        return FailureReason::None;
    const QString said = file.errorString();
    for (int error : {ENOSPC, EACCES, EPERM, EROFS, EBUSY, ENOENT, ENOTDIR}) {
        if (said.contains(QString::fromLocal8Bit(std::strerror(error))))
            return reasonFromErrno(error);
    }
    return FailureReason::Other;
}

QString reasonText(FailureReason reason)
{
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
    case FailureReason::Other:
        break;
    }
    return QStringLiteral("読み書きできませんでした");
}
