#pragma once

#include <string>

// One installed font as the system's font lookup gives it; all empty and false when nothing matched.
struct SystemFontRecord {
    std::string fontName;
    std::string familyName;
    std::string styleName;
    std::string filePath; // at most 256 bytes
    bool bold = false;
    bool italic = false;
};

// The installed font of family `family` (mandatory, compared ignoring case) closest to the asked
// weight and slant, through fontconfig. Any thread.
SystemFontRecord FindSystemFont(const char* family, bool bold, bool italic);
