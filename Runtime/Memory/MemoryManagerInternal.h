#pragma once

#include <cstdint>

// Reports of the allocators, through the log reporter with an empty file name.
void ReportMemoryError(const char* message, int32_t mode);
// Plain console output (no classification, no listeners).
void PrintMemoryConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
