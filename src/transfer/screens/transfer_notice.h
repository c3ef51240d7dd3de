#pragma once

#include "common/screens/notice.h"

#include <QString>

// The refusal of "[現]を[近]へ" in rate format 3.
inline constexpr const char* kRefusalNotice = "Form16";
// The notice that Nouriyoku.Text could not be read or written.
inline constexpr const char* kAbilityFileNotice = "Form31";

QString refusalMessage();
