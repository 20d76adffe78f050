#include "Platform/Shell/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace {

std::string Text(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr
               ? std::string(reinterpret_cast<const char*>(value))
               : std::string();
}

} // namespace

SystemFontRecord FindSystemFont(const char* family, bool bold, bool italic) {
    SystemFontRecord record;
    if (family == nullptr || family[0] == '\0') {
        return record;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return record;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return record;
    }
    // fontconfig always offers its closest font; only one of the asked family counts.
    std::string matchedFamily = Text(match, FC_FAMILY);
    if (strcasecmp(matchedFamily.c_str(), family) == 0) {
        record.familyName = matchedFamily;
        record.fontName = Text(match, FC_POSTSCRIPT_NAME);
        if (record.fontName.empty()) {
            record.fontName = Text(match, FC_FULLNAME);
        }
        record.styleName = Text(match, FC_STYLE);
        record.filePath = Text(match, FC_FILE).substr(0, 256);
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        record.bold = FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= FC_WEIGHT_BOLD;
        record.italic = FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return record;
}
