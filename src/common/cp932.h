#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

struct UConverter;

// Code page 932 (Shift_JIS with Microsoft's extensions) through ICU's windows-31j converter.
class Cp932 {
public:
    // Bytes that are no character become U+FFFD; nothing is dropped silently.
    static QString decode(const QByteArray& bytes);
    // Decodes many texts with one converter, each as decode() does on its own.
    class Decoder {
    public:
        Decoder();
        ~Decoder();
        Decoder(const Decoder&) = delete;
        Decoder& operator=(const Decoder&) = delete;
        QString decode(QByteArrayView bytes);

    private:
        UConverter* m_converter = nullptr;
    };
    // Strict: a character that code page 932 cannot hold gives no result.
    static std::optional<QByteArray> encode(const QString& text);
    static bool canEncode(const QString& text) { return encode(text).has_value(); }
};
