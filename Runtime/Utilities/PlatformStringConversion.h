#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <memory>

class PlatformString;

// The platform string's UTF-8 bytes; empty for a null string.
EngineString PlatformStringToEngineString(const PlatformString* text);
// A platform string of the UTF-8 text; of the empty text when the text is null or not UTF-8.
std::unique_ptr<PlatformString> EngineStringToPlatformString(const char* text);
