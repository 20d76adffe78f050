#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace ShaderKeywordMap {
namespace {

const char* const kBuiltinKeywords[kBuiltinKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
    "ENABLE_LOD_FADE",
    "DIREV_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "ETC1_EXTERNAL_ALPHA",
};

struct NameLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using KeywordMap =
    std::map<const char*, int32_t, NameLess, LabelAllocator<std::pair<const char* const, int32_t>, kMemShader>>;
KeywordMap* gMap = nullptr;

void ReportFull(const char* name) {
    // The name comes from shader data and may be of any length: no fixed buffer holds the message.
    char count[16];
    std::snprintf(count, sizeof(count), "%i", kMaxKeywords);
    TempString message("Maximum number (");
    message += count;
    message += ") of shader keywords exceeded, keyword ";
    message += name;
    message += " will be ignored.\nYou will have to delete some shaders or make them use less keywords.\nKeywords "
               "used in project now:";
    for (const auto& entry : *gMap) {
        message += ' ';
        message += entry.first;
    }
    ReportLogMessageOnce(message.c_str(), kLogModeError, 0);
}

} // namespace

void Initialize() {
    if (gMap != nullptr) {
        return;
    }
    gMap = NewUnderLabel<KeywordMap>(kMemShader);
    for (const char* name : kBuiltinKeywords) {
        GetIndex(name);
    }
}

void Cleanup() {
    if (gMap == nullptr) {
        return;
    }
    for (const auto& entry : *gMap) {
        ENGINE_FREE(kMemShader, const_cast<char*>(entry.first));
    }
    DeleteUnderLabel(gMap, kMemShader);
    gMap = nullptr;
}

bool IsInitialized() {
    return gMap != nullptr;
}

int32_t GetIndex(const char* name) {
    VESPRIN_ASSERT(gMap != nullptr, "keyword map used before it exists");
    if (gMap == nullptr) {
        return kInvalidKeyword;
    }
    auto found = gMap->find(name);
    if (found != gMap->end()) {
        return found->second;
    }
    auto count = static_cast<int32_t>(gMap->size());
    if (count >= kMaxKeywords) {
        ReportFull(name);
        return kInvalidKeyword;
    }
    size_t length = std::strlen(name);
    char* copy = static_cast<char*>(ENGINE_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    gMap->emplace(copy, count);
    return count;
}

const char* GetName(int32_t index) {
    Initialize();
    for (const auto& entry : *gMap) {
        if (entry.second == index) {
            return entry.first;
        }
    }
    return "";
}

int32_t GetCount() {
    return gMap != nullptr ? static_cast<int32_t>(gMap->size()) : 0;
}

} // namespace ShaderKeywordMap

void ParseShaderKeywords(const char* text, ShaderKeywordSet& out) {
    out.Reset();
    if (text == nullptr) {
        return;
    }
    size_t length = std::strlen(text);
    // One scratch buffer holds each piece made zero-terminated: on the stack for the usual short strings.
    constexpr size_t kStackLimit = 1984;
    char stackBuffer[kStackLimit + 16];
    char* buffer = length < kStackLimit ? stackBuffer : static_cast<char*>(ENGINE_MALLOC(kMemTempAlloc, length + 16));
    const char* cursor = text;
    const char* end = text + length;
    while (cursor < end) {
        const char* space = static_cast<const char*>(std::memchr(cursor, ' ', static_cast<size_t>(end - cursor)));
        const char* pieceEnd = space != nullptr ? space : end;
        if (pieceEnd != cursor) {
            auto pieceLength = static_cast<size_t>(pieceEnd - cursor);
            std::memcpy(buffer, cursor, pieceLength);
            buffer[pieceLength] = '\0';
            out.Enable(ShaderKeywordMap::GetIndex(buffer));
        }
        cursor = pieceEnd + 1;
    }
    if (buffer != stackBuffer) {
        ENGINE_FREE(kMemTempAlloc, buffer);
    }
}

void GetShaderKeywordNames(const ShaderKeywordSet& set, std::vector<EngineString>& out) {
    out.clear();
    out.reserve(set.Count());
    for (int32_t i = 0; i < ShaderKeywordMap::kMaxKeywords; ++i) {
        if (set.IsEnabled(i)) {
            out.emplace_back(ShaderKeywordMap::GetName(i));
        }
    }
    std::sort(out.begin(), out.end(),
              [](const EngineString& a, const EngineString& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
}

void ShaderKeywordsToString(const ShaderKeywordSet& set, EngineString& out) {
    std::vector<EngineString> names;
    GetShaderKeywordNames(set, names);
    size_t length = names.empty() ? 0 : names.size() - 1;
    for (const EngineString& name : names) {
        length += name.size();
    }
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            out += ' ';
        }
        out += names[i].view();
    }
}
