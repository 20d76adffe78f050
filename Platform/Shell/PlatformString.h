#pragma once

#include <string>

// The platform's immutable string object. Like the original it refuses text that is not valid UTF-8.
class PlatformString {
public:
    // Null for a null text or one that is not valid UTF-8. The caller deletes it.
    static PlatformString* CreateWithUTF8(const char* text);

    // Null when the text has no UTF-8 form (never, here).
    const char* UTF8String() const { return m_Text.c_str(); }

private:
    explicit PlatformString(std::string text) : m_Text(std::move(text)) {}
    std::string m_Text;
};

bool IsValidUtf8(const char* text);
