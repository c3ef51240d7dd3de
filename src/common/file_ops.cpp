#include "common/file_ops.h"

#include <QFile>
#include <QSaveFile>

bool copyFileReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // QSaveFile's commit does not notice a failed flush of its buffer (a full disk): flush first.
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
