#pragma once

#include <QString>

// The number a text begins with: blanks anywhere in the text are passed over, the number is
// read up to the first character that cannot belong to it (a point is the decimal sign), and
// a text that does not begin with a number gives 0.
double leadingNumber(const QString& text);
