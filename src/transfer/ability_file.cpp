#include "transfer/ability_file.h"

#include "common/file_ops.h"
#include "db/record_set.h"
#include "transfer/card_table.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

qsizetype recordOffset(int row, int column)
{
    return qsizetype((row - 1) * kAbilityColumns + (column - 1)) * kAbilityRecordSize;
}

void clearCells(AbilityRows& table)
{
    for (int row = 1; row <= kAbilityRows; ++row)
        for (int column = 1; column <= kAbilityColumns; ++column)
            table[size_t(row)][size_t(column)] = 0;
}

// The first 448 records of an open file; what lies beyond its end reads as zero bytes.
bool readImage(QFile& file, QByteArray& image)
{
    image = QByteArray(kAbilityFileSize, '\0');
    qint64 total = 0;
    while (total < kAbilityFileSize) {
        const qint64 n = file.read(image.data() + total, kAbilityFileSize - total);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += n;
    }
    return true;
}

void imageToCells(const QByteArray& image, AbilityRows& table)
{
    for (int row = 1; row <= kAbilityRows; ++row) {
        for (int column = 1; column <= kAbilityColumns; ++column) {
            const quint32 bits = qFromLittleEndian<quint32>(image.constData() + recordOffset(row, column));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            table[size_t(row)][size_t(column)] = value;
        }
    }
}

void cellsToImage(const AbilityRows& table, QByteArray& image)
{
    for (int row = 1; row <= kAbilityRows; ++row) {
        for (int column = 1; column <= kAbilityColumns; ++column) {
            const float value = table[size_t(row)][size_t(column)];
            quint32 bits;
            std::memcpy(&bits, &value, sizeof bits);
            qToLittleEndian(bits, image.data() + recordOffset(row, column));
        }
    }
}

} // namespace

AbilityFileResult readAbilityFile(const QString& path, AbilityRows& buffer, FailureReason* reason)
{
    clearCells(buffer);
    // Only a plain file is read (a link is followed); a pipe or a device would block the read or
    // never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failWith(reason, FailureReason::Other);
        return AbilityFileResult::NotRead;
    }
    QFile file(path);
    // Opened read-write, so that reading a missing file creates it empty; a file that may only be
    // read is still shown.
    bool opened = file.open(QIODevice::ReadWrite);
    if (!opened && QFileInfo::exists(path))
        opened = file.open(QIODevice::ReadOnly);
    if (!opened) {
        failWith(reason, reasonFromFile(file));
        return AbilityFileResult::NotRead;
    }
    QByteArray image;
    if (!readImage(file, image)) {
        failWith(reason, reasonFromFile(file));
        return AbilityFileResult::NotRead;
    }
    imageToCells(image, buffer);
    return AbilityFileResult::Done;
}

AbilityFileResult writeAbilityFile(const QString& path, const AbilityRows& table, FailureReason* reason)
{
    // The new file is the old one whole, its padding and any tail past the 448th record kept,
    // lengthened with zero bytes to 448 records, with bytes 0-3 of each record set.
    QByteArray image;
    QFile old(path);
    if (old.exists()) {
        // Only a plain file is read whole and replaced; a device or a pipe would never end.
        if (!QFileInfo(path).isFile()) {
            failWith(reason, FailureReason::Other);
            return AbilityFileResult::NotWritten;
        }
        if (!old.open(QIODevice::ReadOnly)) {
            failWith(reason, reasonFromFile(old));
            return AbilityFileResult::NotWritten;
        }
        image = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            failWith(reason, reasonFromFile(old));
            return AbilityFileResult::NotWritten;
        }
        old.close();
    }
    if (image.size() < kAbilityFileSize)
        image.append(QByteArray(kAbilityFileSize - image.size(), '\0'));
    cellsToImage(table, image);
    return replaceFile(path, image, reason) ? AbilityFileResult::Done : AbilityFileResult::NotWritten;
}

AbilityFileResult updateBoatInFile(const QString& path, RecordSet& racers, AbilityRows& fileBuffer,
                                   FailureReason* reason)
{
    // Writing back what could not be read would wipe the file's other columns.
    if (readAbilityFile(path, fileBuffer, reason) != AbilityFileResult::Done)
        return AbilityFileResult::NotRead;
    racers.moveFirst();
    for (int row = 1; row <= kAbilityRows; ++row) {
        racerFieldNumber(racers, "Boat", fileBuffer[size_t(row)][5]);
        racers.moveNext();
    }
    return writeAbilityFile(path, fileBuffer, reason);
}
