#pragma once

#include <QString>

// The fixed instructions of the usage text screen: 71 lines, each ended by CR LF.
QString usageText();
