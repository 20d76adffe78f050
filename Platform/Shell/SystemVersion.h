#pragma once

// The device's system version as the shell's version checks see it: "9.1" on this platform (every
// feature the shell asks about is there); tests pretend older systems with SetSystemVersion.
const char* GetSystemVersion();
// Null restores "9.1". Call before the shell reads its version flags.
void SetSystemVersion(const char* version);

// Compares dotted versions number by number ("9.10" is above "9.9", "9" equals "9.0"); negative,
// zero or positive.
int CompareVersionsNumerically(const char* a, const char* b);
// The running version is `version` or newer.
bool SystemVersionAtLeast(const char* version);
