#include "transfer/ability_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A value at seven significant digits: value = 0.d1d2...d7 x 10^(pointAt) with d1 non-zero.
struct SevenDigits {
    bool negative = false;
    std::string digits; // seven digits
    int pointAt = 0;    // how many of the digits stand before the decimal point (may be <= 0)
};

SevenDigits sevenDigits(float value)
{
    SevenDigits result;
    result.negative = std::signbit(value);
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(double(value)), std::chars_format::scientific, 6);
    const std::string text(buffer, ec == std::errc() ? end : buffer);
    // "d.dddddde+XX"
    const auto e = text.find('e');
    result.digits = text.substr(0, 1) + text.substr(2, e - 2);
    result.pointAt = std::atoi(text.c_str() + e + 1) + 1;
    return result;
}

// Digits with the decimal point put in, zeros added where the point lies outside them.
std::string placePoint(const std::string& digits, int pointAt, std::string& fraction)
{
    std::string whole;
    if (pointAt <= 0) {
        fraction = std::string(size_t(-pointAt), '0') + digits;
    } else if (size_t(pointAt) >= digits.size()) {
        whole = digits + std::string(size_t(pointAt) - digits.size(), '0');
    } else {
        whole = digits.substr(0, size_t(pointAt));
        fraction = digits.substr(size_t(pointAt));
    }
    return whole;
}

} // namespace

QString abilityCellText(float value)
{
    if (value == 0)
        return QStringLiteral("-");
    if (!std::isfinite(value))
        return QString::number(double(value));
    const SevenDigits d = sevenDigits(value);
    std::string fraction;
    std::string whole = placePoint(d.digits, d.pointAt, fraction);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (whole.empty())
        whole = "0";
    std::string text = (d.negative ? "-" : "") + whole;
    if (!fraction.empty())
        text += "." + fraction;
    return QString::fromStdString(text);
}

QString scoreText(float value)
{
    if (!std::isfinite(value))
        return QString::number(double(value));
    if (value == 0)
        return QStringLiteral(".");
    const SevenDigits d = sevenDigits(value);
    std::string fraction;
    std::string whole = placePoint(d.digits, d.pointAt, fraction);
    // Tenths: the whole digits and the first fraction digit; the next digit decides the half.
    std::string tenths = whole + (fraction.empty() ? "0" : fraction.substr(0, 1));
    const char next = fraction.size() > 1 ? fraction[1] : '0';
    if (next >= '5') {
        size_t i = tenths.size();
        while (i > 0 && tenths[i - 1] == '9')
            tenths[--i] = '0';
        if (i == 0)
            tenths.insert(tenths.begin(), '1');
        else
            ++tenths[i - 1];
    }
    const auto firstNonZero = tenths.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return QStringLiteral(".");
    tenths.erase(0, std::min(firstNonZero, tenths.size() - 1));
    const char lastDigit = tenths.back();
    tenths.pop_back();
    std::string text = (d.negative ? "-" : "") + tenths + ".";
    if (lastDigit != '0')
        text += lastDigit;
    return QString::fromStdString(text);
}
