#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Code page 932 (Shift_JIS with Microsoft's extensions) through ICU's windows-31j converter.
class Cp932 {
public:
    // Bytes that are no character become U+FFFD; nothing is dropped silently.
    static QString decode(const QByteArray& bytes);
    // Strict: a character that code page 932 cannot hold gives no result.
    static std::optional<QByteArray> encode(const QString& text);
    static bool canEncode(const QString& text) { return encode(text).has_value(); }
};
