#include "transfer/ability_file.h"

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

AbilityFileResult readAbilityFile(const QString& path, AbilityRows& buffer)
{
    clearCells(buffer);
    QFile file(path);
    // Opened read-write, so that reading a missing file creates it empty; a file that may only be
    // read is still shown.
    bool opened = file.open(QIODevice::ReadWrite);
    if (!opened && QFileInfo::exists(path))
        opened = file.open(QIODevice::ReadOnly);
    if (!opened)
        return AbilityFileResult::NotRead;
    QByteArray image;
    if (!readImage(file, image))
        return AbilityFileResult::NotRead;
    imageToCells(image, buffer);
    return AbilityFileResult::Done;
}

AbilityFileResult writeAbilityFile(const QString& path, const AbilityRows& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return AbilityFileResult::NotWritten;
    // The records are rewritten with the padding they hold, in one write at the start of the
    // file; nothing past the 448th record is touched.
    QByteArray image;
    if (!readImage(file, image))
        return AbilityFileResult::NotWritten;
    cellsToImage(table, image);
    if (!file.seek(0) || file.write(image) != image.size() || !file.flush())
        return AbilityFileResult::NotWritten;
    file.close();
    return file.error() == QFileDevice::NoError ? AbilityFileResult::Done : AbilityFileResult::NotWritten;
}

AbilityFileResult updateBoatInFile(const QString& path, RecordSet& racers, AbilityRows& fileBuffer)
{
    // Writing back what could not be read would wipe the file's other columns.
    if (readAbilityFile(path, fileBuffer) != AbilityFileResult::Done)
        return AbilityFileResult::NotRead;
    racers.moveFirst();
    for (int row = 1; row <= kAbilityRows; ++row) {
        racerFieldNumber(racers, "Boat", fileBuffer[size_t(row)][5]);
        racers.moveNext();
    }
    return writeAbilityFile(path, fileBuffer);
}
