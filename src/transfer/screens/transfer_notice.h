#pragma once

#include "common/screens/notice.h"

#include <QString>

// The text of the refusal of "[現]を[近]へ" in rate format 3.
QString refusalMessage();
