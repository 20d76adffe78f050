#include "Runtime/Logging/LogReporter.h"

#include <cstdio>

void ReportLogMessage(const char* message, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    std::fprintf(stdout, "%s\n", message);
    std::fflush(stdout);
}
