#include "Runtime/Utilities/PlatformStringConversion.h"

#include "Platform/Shell/PlatformString.h"

EngineString PlatformStringToEngineString(const PlatformString* text) {
    if (text == nullptr || text->UTF8String() == nullptr) {
        return EngineString();
    }
    return EngineString(text->UTF8String());
}

std::unique_ptr<PlatformString> EngineStringToPlatformString(const char* text) {
    PlatformString* made = text != nullptr ? PlatformString::CreateWithUTF8(text) : nullptr;
    if (made == nullptr) {
        made = PlatformString::CreateWithUTF8("");
    }
    return std::unique_ptr<PlatformString>(made);
}
