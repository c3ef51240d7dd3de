#pragma once

#include <QString>

// Copies a whole file over another through a temporary file in the target's folder, so a
// failed copy leaves the target as it was. False when anything failed.
bool copyFileReplacing(const QString& source, const QString& target);
