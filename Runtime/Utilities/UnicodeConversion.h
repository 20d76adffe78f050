#pragma once

#include <cstddef>
#include <cstdint>

// UTF-8 bytes to UTF-16 code units. `destination` holds at least `byteCount` units (never more are
// written); `outLength` receives the number written. Malformed sequences become U+FFFD, one per bad
// byte, so damaged text still converts.
void Utf8ToUtf16(const char* bytes, size_t byteCount, uint16_t* destination, size_t* outLength);
