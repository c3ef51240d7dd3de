#pragma once
// The real race cards lie in a folder beside the repository (CARDS_DIR), never in it. A test or
// a benchmark that reads one asks for it here, and skips with one line naming the folder it looked
// in when the folder or the card is not there; the hand-made cards in tests/data/cards are always
// there.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString realCardsFolder() { return QDir::cleanPath(QStringLiteral(CARDS_DIR)); }

inline QString realCardPath(const QString& name) { return realCardsFolder() + u'/' + name; }

inline bool hasRealCard(const QString& name) { return QFileInfo(realCardPath(name)).isFile(); }

// The line a skipped test or benchmark gives.
inline QByteArray missingRealCardMessage(const QString& name)
{
    return QStringLiteral("needs the real race card %1 in %2, which is not there")
        .arg(name, realCardsFolder())
        .toUtf8();
}

inline QString handMadeCardPath(const QString& name) { return QStringLiteral(TEST_DATA_DIR "/cards/") + name; }

// Skips the running test function (or, in a _data function, the test function with all its rows)
// when the real card is absent.
#define SKIP_WITHOUT_REAL_CARD(name)                                                                                   \
    do {                                                                                                               \
        if (!hasRealCard(name))                                                                                        \
            QSKIP(missingRealCardMessage(name).constData());                                                           \
    } while (false)
