#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

ShaderChannel GetShaderChannelFromName(const char* name) {
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    if (name == nullptr) {
        return kShaderChannelNone;
    }
    // The longest name has 9 characters: anything longer is no channel.
    char upper[11];
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (length == 10) {
            return kShaderChannelNone;
        }
        char c = name[length];
        upper[length] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    upper[length] = '\0';
    for (int32_t i = 0; i < kShaderChannelCount; ++i) {
        if (std::strcmp(upper, kNames[i]) == 0) {
            return static_cast<ShaderChannel>(i);
        }
    }
    return kShaderChannelNone;
}
