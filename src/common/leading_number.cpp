/*
 * Reads the number a text begins with in one pass, a small state machine over sign, whole part,
 * fraction and exponent, copying the characters it accepts into a plain string that
 * std::from_chars then converts.
 */
#include "common/leading_number.h"

#include <charconv>
#include <string>

double leadingNumber(const QString& text)
{
    // Collect the characters that form the number, skipping blanks wherever they stand.
    std::string number;
    // The parts come in order, so a point after the exponent or a second point ends the number.
    // For "1 2.3d2" the text collected is "12.3e2", which gives 1230.
    enum { Sign, Whole, Fraction, ExpSign, Exponent } part = Sign;
    bool digits = false;
    bool expDigits = false;
    std::string beforeExponent;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        if (part == Sign && (c == u'+' || c == u'-')) {
            number += char(c);
            part = Whole;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            number += char(c);
            if (part == Sign)
                part = Whole;
            if (part == ExpSign)
                part = Exponent;
            if (part == Exponent)
                expDigits = true;
            else
                digits = true;
            continue;
        }
        if (c == u'.' && (part == Sign || part == Whole)) {
            number += '.';
            part = Fraction;
            continue;
        }
        // An exponent letter counts only after a digit, so ".e5" and "e5" stop at the letter. A D
        // is read as an E.
        if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && (part == Whole || part == Fraction)) {
            beforeExponent = number;
            number += 'e';
            part = ExpSign;
            continue;
        }
        // Only one sign may follow the exponent letter, straight after it.
        if (part == ExpSign && (c == u'+' || c == u'-') && number.back() == 'e') {
            number += char(c);
            continue;
        }
        break;
    }
    if (!digits)
        return 0.0;
    // An exponent with no digits, as in "1.5e" or "2e-", is dropped, and the text before it is
    // read: 1.5 and 2.
    if ((part == ExpSign || part == Exponent) && !expDigits)
        number = beforeExponent;
    // from_chars is independent of the C locale; it takes no leading '+'.
    const char* begin = number.data();
    if (*begin == '+')
        ++begin;
    // The value stays 0.0 if from_chars takes nothing.
    double value = 0.0;
    std::from_chars(begin, number.data() + number.size(), value);
    return value;
}
