#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstddef>

// The SHA-1 digest of `length` bytes as 40 lowercase hexadecimal characters. Any thread.
EngineString Sha1Hex(const void* bytes, size_t length);
