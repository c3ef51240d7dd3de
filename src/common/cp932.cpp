/*
 * Converts between Unicode text and code page 932 bytes with ICU's windows-31j converter. Decoding
 * is lenient: a Decoder owns one converter whose to-Unicode callback writes U+FFFD for bad input,
 * and the static decode makes a Decoder for a single text. Encoding opens its own converter each
 * time with ICU's stop callback, so one character that cannot be encoded leaves no result at all.
 */
#include "common/cp932.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter()
{
    UErrorCode status = U_ZERO_ERROR;
    // A converter that ICU cannot open gives a null pointer, which each caller checks.
    Converter conv(ucnv_open("windows-31j", &status));
    if (U_FAILURE(status))
        return nullptr;
    return conv;
}

// Each unmappable or illegal byte sequence becomes one U+FFFD.
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                    UConverterCallbackReason reason, UErrorCode* status)
{
    // Only UCNV_UNASSIGNED, UCNV_ILLEGAL and UCNV_IRREGULAR lie at or below UCNV_IRREGULAR; the
    // later reasons (reset, close, clone) are events rather than bad bytes and are left alone.
    if (reason > UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

} // namespace

Cp932::Decoder::Decoder()
{
    Converter conv = openConverter();
    if (!conv)
        return;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    m_converter = conv.release();
}

Cp932::Decoder::~Decoder()
{
    if (m_converter)
        ucnv_close(m_converter);
}

QString Cp932::Decoder::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    // Without a converter the bytes are read as Latin-1, one character per byte.
    if (!m_converter)
        return QString::fromLatin1(bytes);
    // Clears any state a previous text left, so each text decodes as it would on its own.
    ucnv_resetToUnicode(m_converter);
    // A byte gives at most one UTF-16 unit: decode straight into the text, then cut it to size.
    QString text(bytes.size() + 16, Qt::Uninitialized);
    UChar* const begin = reinterpret_cast<UChar*>(text.data());
    UChar* target = begin;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(m_converter, &target, begin + text.size(), &source, source + bytes.size(), nullptr, true, &status);
    text.truncate(target - begin);
    return text;
}

QString Cp932::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    return Decoder().decode(bytes);
}

std::optional<QByteArray> Cp932::encode(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    Converter conv = openConverter();
    if (!conv)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Two bytes for each UTF-16 unit is room enough, since a code page 932 character takes one or
    // two bytes.
    QByteArray out(text.size() * 2 + 16, '\0');
    char* target = out.data();
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    status = U_ZERO_ERROR;
    ucnv_fromUnicode(conv.get(), &target, out.data() + out.size(), &source, source + text.size(), nullptr, true,
                     &status);
    // Under the stop callback, an unmappable character sets a failure status.
    if (U_FAILURE(status))
        return std::nullopt;
    out.truncate(int(target - out.data()));
    return out;
}
