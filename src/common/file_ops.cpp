#include "common/file_ops.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {
// Why opening a file for replacing failed. QSaveFile refuses an existing file that may not be
// written with a text of its own, before any system call can fail.
FailureReason openFailure(const QSaveFile& out, const QString& target, int error)
{
    if (QFileInfo::exists(target) && !QFileInfo(target).isWritable())
        return FailureReason::NoPermission;
    const FailureReason said = reasonFromFile(out);
    const FailureReason system = reasonFromErrno(error);
    return said == FailureReason::Other && system != FailureReason::None ? system : said;
}

// QSaveFile's commit does not notice a failed flush of its buffer (a full disk): flush first.
bool finish(QSaveFile& out, FailureReason* reason)
{
    if (!out.flush()) {
        const FailureReason why = reasonFromFile(out);
        out.cancelWriting();
        return failWith(reason, why);
    }
    if (!out.commit())
        return failWith(reason, reasonFromFile(out));
    return true;
}
} // namespace

bool copyFileReplacing(const QString& source, const QString& target, FailureReason* reason)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(reason, in.exists() ? reasonFromFile(in) : FailureReason::Missing);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return failWith(reason, openFailure(out, target, errno));
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            const FailureReason why = reasonFromFile(out);
            out.cancelWriting();
            return failWith(reason, why);
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return failWith(reason, reasonFromFile(in));
    }
    return finish(out, reason);
}

bool replaceFile(const QString& target, const QByteArray& bytes, FailureReason* reason)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return failWith(reason, openFailure(out, target, errno));
    if (out.write(bytes) != bytes.size()) {
        const FailureReason why = reasonFromFile(out);
        out.cancelWriting();
        return failWith(reason, why);
    }
    return finish(out, reason);
}
