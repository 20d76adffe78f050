#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Shader;

// A list of shaders with the variants (pass type and keyword set) a project wants ready before they are
// first drawn; warming it up draws an invisible triangle once with each variant. Main thread.
class ShaderVariantCollection : public NamedObject {
public:
    static constexpr int32_t kClassID = kShaderVariantCollectionClassID;
    static constexpr const char* kClassName = "ShaderVariantCollection";
    // Pass types above this (and negative ones) are kept but never warmed up.
    static constexpr uint32_t kMaxWarmedPassType = 11;
    // The warm-up triangle: three zeroed vertices of 60 bytes.
    static constexpr uint32_t kWarmUpVertexStride = 60;
    static constexpr uint32_t kWarmUpVertexCount = 3;

    struct VariantInfo {
        ShaderKeywordSet keywords;
        int32_t passType = 0;
    };
    struct ShaderInfo {
        std::vector<VariantInfo> variants;
    };
    // Keyed by the shader's instance identifier.
    using ShaderMap = std::map<int32_t, ShaderInfo>;

    ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return kClassID; }
    void AfterLoad(AwakeFromLoadMode) override {}
    DECLARE_OBJECT_TRANSFER()

    // Warms the collection up once; later calls return at once.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    ShaderMap& GetShaders() { return m_Shaders; }
    const ShaderMap& GetShaders() const { return m_Shaders; }

private:
    void WarmUpEntries(struct DynamicVBOChunkHandle& chunk);

    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

// Warms up, in order, each collection of the identifiers (the graphics settings' preloaded ones); missing
// entries are skipped.
void WarmUpShaderVariantCollections(const int32_t* instanceIDs, size_t count);
