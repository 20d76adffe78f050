#pragma once

// The device report to the engine maker's statistics service: the reporter's operations are declared
// with the reporter (Runtime/Player/PlayerStartup.h); these are the service's setting and the report's
// text rules. Main thread.

#include <ctime>
#include <string>
#include <string_view>

// The information dictionary's key of the service's host, as "name" or "name:port", reached over
// https. Missing or empty (the default): nothing is sent and the installation is not marked as reported.
extern const char* const kHardwareStatsHostKey;
std::string GetHardwareStatsHost();

// A value as the report's form carries it: a space becomes "+"; bytes below 0x20 or above 0x7E and the
// sixteen characters @ & ; : < > = ? " ' / \ ! # % + become "%" and two lower-case hexadecimal digits;
// every other byte stays.
std::string HardwareReportFormEncode(std::string_view text);

// The version text without the driver text: when the driver text is not empty, fits, and first occurs
// at position 2 or later, that occurrence and the character before it go.
std::string StripDriverFromVersion(std::string version, std::string_view driver);

// The clock of the update window, seconds since the epoch; null gives time(2) back. Tests.
void SetHardwareStatsClockForTests(time_t (*clock)());
