#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/ParsedShader.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class GpuProgram;
class Shader;
struct RuntimePass;

// The first word of a compiled sub-program record.
constexpr uint32_t kSubProgramMagic = 0x0C02C8A6u;
// Program slots of a pass: index = parsed program type (1 vertex, 2 fragment, 3 geometry, 4 hull,
// 5 domain); slot 0 is kept for the pass's fixed-function program and is empty here.
constexpr int32_t kPassProgramSlotCount = 6;
// Status GetVariant gives when the chosen variant's GPU program could not be made: select again.
constexpr int32_t kVariantStatusRetry = 2;

// The renderer of the current device; 4 (none) without one.
int32_t CurrentShaderRenderer();

// One compiled variant of a program stage for one keyword set. Made by CreateGpuProgramFromBlob;
// its GPU program is created on first use. The device frees it (GfxDevice::DestroySubProgram).
class ProgramVariant : public SubProgramRecord {
public:
    ProgramVariant(int32_t type, const uint8_t* code, size_t codeSize, dynamic_array<int32_t>* propertyUsage,
                   const char* shaderName);
    ~ProgramVariant() override; // destroys the GPU program through the device

    // Creates the GPU program when there is none; the device's parameters and channels replace ours.
    void EnsureGpuProgram();

    GpuProgramParameters parameters;
    ChannelAssigns channels;
    bool hasChannels = false;
    GpuProgram* gpuProgram = nullptr; // may be null
    ShaderKeywordSet keywords;
    int32_t type = 0;
    dynamic_array<uint8_t> code{kMemShader};         // freed once the GPU program exists
    EngineString shaderName;                         // freed with the code
    dynamic_array<int32_t>* propertyUsage = nullptr; // the pass's list, not owned
};

// Requested keyword set -> the variant chosen for it (null: none fits).
class ProgramVariantCache {
public:
    // Null result and false when the set was never asked.
    bool Find(const ShaderKeywordSet& set, ProgramVariant*& variant) const {
        auto found = m_Map.find(set);
        if (found == m_Map.end()) {
            return false;
        }
        variant = found->second;
        return true;
    }
    void Insert(const ShaderKeywordSet& set, ProgramVariant* variant) { m_Map[set] = variant; }
    void Clear() { m_Map.clear(); }
    size_t Size() const { return m_Map.size(); }

private:
    struct Hash {
        size_t operator()(const ShaderKeywordSet& set) const {
            uint64_t h = set.words[0] * 0x9E3779B97F4A7C15ull ^ (set.words[1] + 0x632BE59BD9B4E019ull);
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_map<ShaderKeywordSet, ProgramVariant*, Hash> m_Map;
};

namespace ShaderLang {

// The variants of one program stage of a pass, one per compiled keyword combination; shared by the
// passes that use it (reference-counted), destroyed with the last of them.
class Program : public ThreadSharedObject {
public:
    Program(MemoryLabel label, int32_t slot, int32_t gpuProgramID, size_t variantCount);
    ~Program() override; // hands every variant to the device

    static Program* BuildVariants(const ParsedProgram& parsed, int32_t slot, int32_t gpuProgramID,
                                  dynamic_array<int32_t>* propertyUsage, Shader* shader);
    void AddVariant(ProgramVariant* variant);
    // Remembers a set that must not be chosen again (once).
    void AddKeywordSet(const ShaderKeywordSet& set);
    void RemoveVariants(const std::vector<ShaderKeywordSet>& sets);
    bool IsUsable() const { return m_VariantsAdded && !m_Variants.empty(); }
    int32_t FindBestVariant(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& failed) const;
    // The variant for `requested` (null: none); `chosen` is the set of the variant taken, `status` 2
    // when its GPU program could not be made (ask again).
    ProgramVariant* GetVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen, int32_t& status);

    const std::vector<ProgramVariant*>& GetVariants() const { return m_Variants; }
    const std::vector<ShaderKeywordSet>& GetVariantKeywords() const { return m_VariantKeywords; }
    const std::vector<ShaderKeywordSet>& GetFailedKeywordSets() const { return m_Failed; }
    const ProgramVariantCache& GetCache() const { return m_Cache; }
    void ClearCache() { m_Cache.Clear(); }
    int32_t GetSlot() const { return m_Slot; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

private:
    std::vector<ProgramVariant*> m_Variants;
    std::vector<ShaderKeywordSet> m_VariantKeywords;
    ProgramVariantCache m_Cache;
    int32_t m_GpuProgramID;
    int32_t m_Slot;
    std::vector<ShaderKeywordSet> m_Failed;
    bool m_VariantsAdded = false;
    bool m_UsesShadowKeywords = false;
};

} // namespace ShaderLang

// The program type a record declares: 0 when it is shorter than 8 bytes or lacks the magic.
int32_t ReadSubProgramHeader(const uint8_t* begin, const uint8_t* end);
// A parsed sub-program filled from a record; null when any field runs past the end.
std::unique_ptr<ParsedSubProgram> ReadSubProgram(const uint8_t* begin, const uint8_t* end, int32_t* type = nullptr);
// Whether the current renderer runs this program type (nothing is logged).
bool CheckGpuProgramType(int32_t type, const Shader* shader);
// A variant of a parsed sub-program (from the shader's blob when it names an entry), or null.
ProgramVariant* CreateGpuProgramFromBlob(const ParsedSubProgram& subProgram, dynamic_array<int32_t>* propertyUsage,
                                         Shader* shader);

// The variants (or nulls) a pass draws with for a keyword set, one per slot.
struct PassPrograms {
    ProgramVariant* variants[kPassProgramSlotCount] = {};
    bool usedErrorShader = false;
};
PassPrograms SelectPassPrograms(RuntimePass& pass, Shader* shader, const ShaderKeywordSet& requested);
