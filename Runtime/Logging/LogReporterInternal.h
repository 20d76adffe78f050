#pragma once

#include "Runtime/Logging/LogReporter.h"

// Classification of a report's mode flags: what listeners are told, and which console kind it is.
LogType LogTypeForMode(int32_t mode);
ConsoleKind ConsoleKindForMode(int32_t mode);
