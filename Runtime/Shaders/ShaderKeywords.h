#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

// The process-wide map from keyword name to index (0-127, the 32 built-ins first). Main thread; no lock.
namespace ShaderKeywordMap {

constexpr int32_t kMaxKeywords = 128;
constexpr int32_t kBuiltinKeywordCount = 32;
// What GetIndex gives for a keyword that found no room; sets ignore it.
constexpr int32_t kInvalidKeyword = -1;

// Creates the map with the built-in keywords (nothing when it exists).
void Initialize();
void Cleanup();
bool IsInitialized();
// Index of a name, registering it when new; kInvalidKeyword (reported once) when the map is full.
int32_t GetIndex(const char* name);
// The name of an index, "" when none has it. Creates the map when there is none.
const char* GetName(int32_t index);
int32_t GetCount();

} // namespace ShaderKeywordMap

// 128 keyword bits: index i is bit (i mod 64) of word (i div 64). Indices outside 0-127 (an ignored
// keyword) change and match nothing.
struct ShaderKeywordSet {
    uint64_t words[2] = {0, 0};

    void Enable(int32_t index) {
        if (InRange(index)) {
            words[index >> 6] |= uint64_t(1) << (index & 63);
        }
    }
    void Disable(int32_t index) {
        if (InRange(index)) {
            words[index >> 6] &= ~(uint64_t(1) << (index & 63));
        }
    }
    bool IsEnabled(int32_t index) const {
        return InRange(index) && (words[index >> 6] & (uint64_t(1) << (index & 63))) != 0;
    }
    uint32_t Count() const {
        return static_cast<uint32_t>(__builtin_popcountll(words[0]) + __builtin_popcountll(words[1]));
    }
    void Reset() { words[0] = words[1] = 0; }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }

    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b) {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1];
    }

private:
    static bool InRange(int32_t index) { return index >= 0 && index < ShaderKeywordMap::kMaxKeywords; }
};
static_assert(sizeof(ShaderKeywordSet) == 16);

// Clears the set, then enables every space-separated keyword of the text (registering new ones).
void ParseShaderKeywords(const char* text, ShaderKeywordSet& out);
// The names of the set's keywords, sorted byte-wise.
void GetShaderKeywordNames(const ShaderKeywordSet& set, std::vector<EngineString>& out);
// The sorted names joined by single spaces; "" for an empty set.
void ShaderKeywordsToString(const ShaderKeywordSet& set, EngineString& out);
