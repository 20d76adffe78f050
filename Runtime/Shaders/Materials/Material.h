#pragma once

#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Shader;
class GenericSlowGarbageCollector;
struct RuntimePass;
struct ShaderPassContext;
struct ChannelAssigns;

// A saved colour (vectors are saved as colours too), stored as "ColorRGBA" of four floats.
struct SavedColor : ColorRGBAf {
    using ColorRGBAf::ColorRGBAf;
    SavedColor() = default;
    explicit SavedColor(const Vector4f& v) : ColorRGBAf(v.x, v.y, v.z, v.w) {}
    Vector4f ToVector() const { return Vector4f(r, g, b, a); }
    float& operator[](int32_t i) { return (&r)[i]; }
    friend bool operator==(const SavedColor&, const SavedColor&) = default;
};

// A saved texture property: the texture and its scale and offset.
struct DirevTexEnv {
    PPtr<Texture> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    friend bool operator==(const DirevTexEnv& a, const DirevTexEnv& b) {
        return a.m_Texture.GetInstanceID() == b.m_Texture.GetInstanceID() && a.m_Scale.x == b.m_Scale.x &&
               a.m_Scale.y == b.m_Scale.y && a.m_Offset.x == b.m_Offset.x && a.m_Offset.y == b.m_Offset.y;
    }

    static const char* GetTypeString() { return "DirevTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The saved property values of a material: they survive shader changes and are what files hold. Keyed
// by the property identifier (its signed value orders the maps).
class DirevPropertySheet {
public:
    using TexEnvMap = std::map<int32_t, DirevTexEnv>;
    using FloatMap = std::map<int32_t, float>;
    using ColorMap = std::map<int32_t, SavedColor>;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    // Adds the shader's default for every declared property this lacks; whether anything was added.
    bool AddMissingDefaults(const ShaderPropertySheet& defaults);
    // Writes the saved values of the properties the sheet declares with the same kind into it.
    void ApplyTo(ShaderPropertySheet& sheet) const;
    // Adds every entry of `other` this lacks; existing entries stay.
    void MergeMissingFrom(const DirevPropertySheet& other);
    void Clear();

    friend bool operator==(const DirevPropertySheet&, const DirevPropertySheet&) = default;

    static const char* GetTypeString() { return "DirevPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The built state of a material that renderers hold while drawing: copied before every write while
// anyone else holds it.
class SharedMaterialData : public ThreadSharedObject {
public:
    enum : uint32_t {
        kPendingRefresh = 1u << 0, // the per-pass caches must be reset before use
        kBuilt = 1u << 1,          // the properties are valid
        kHashesStale = 1u << 2,    // both hashes must be recomputed
    };

    explicit SharedMaterialData(MemoryLabel label);
    SharedMaterialData(MemoryLabel label, const SharedMaterialData& source);

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    void Set(uint32_t flag) { flags |= flag; }
    void ClearFlag(uint32_t flag) { flags &= ~flag; }

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    int32_t shadowCasterHash = 0;
    int32_t stateHash = 0;
    uint32_t flags = 0;
};

// One per-pass cache entry: four slots of a reference-counted object and a pointer, and their order.
struct MaterialPassCacheEntry {
    ThreadSharedObject* objects[4] = {};
    void* pointers[4] = {};
    uint8_t order[4] = {3, 2, 1, 0};
};

namespace Direv {

// A shader with values for its properties: the saved form (serialized) and the built sheet in the
// shared data. Changed on the main thread only.
class Material : public NamedObject {
public:
    static constexpr int32_t kClassID = kMaterialClassID;
    static constexpr const char* kClassName = "Material";
    static constexpr int32_t kProceduralMaterialClassID = 185;

    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    int32_t GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    size_t GetOwnedMemorySize() const override;
    DECLARE_OBJECT_TRANSFER()

    // --- Creation.
    static Material* CreateMaterialObject(MemoryLabel label);
    static Material* CreateForShader(Shader* shader, uint32_t hideFlags);
    static Material* CreateCopy(Material& source, uint32_t hideFlags);
    static Material* GetInstantiatedMaterial(Material* material, Object& renderer);
    static Material* GetDefaultMaterial();
    static Material* GetMissingMaterial();
    // Forgets the default and missing materials (the class's clean-up; tests).
    static void CleanupClass();

    // --- Shader and build.
    Shader* GetShader() const;
    void SetShader(Shader* shader);
    void BuildProperties();
    void ClearBuiltProperties();
    void MakeSharedDataPrivate();
    SharedMaterialData& GetWritableSharedData();
    SharedMaterialData* AcquireSharedMaterialData();
    void UpdateStateHashes();
    void ResetPassCaches();
    bool IsBuilt() const { return m_SharedData != nullptr && m_SharedData->Has(SharedMaterialData::kBuilt); }
    // The shared data as it is (null before the first need); no copy, no build.
    SharedMaterialData* PeekSharedData() const { return m_SharedData; }
    const ShaderPropertySheet* GetBuiltProperties() const { return IsBuilt() ? &m_SharedData->properties : nullptr; }

    // --- Properties.
    void SetFloat(FastPropertyName name, float value);
    void SetColor(FastPropertyName name, const Vector4f& color);
    void SetColorComponent(FastPropertyName name, int32_t component, float value);
    void SetTexture(FastPropertyName name, Texture* texture);
    void SetTextureScaleAndOffset(FastPropertyName name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value);
    float GetFloat(FastPropertyName name);
    Vector4f GetColor(FastPropertyName name);
    Texture* GetTexture(FastPropertyName name);
    void GetTextureScaleAndOffset(FastPropertyName name, Vector2f& scale, Vector2f& offset);
    bool HasProperty(FastPropertyName name);
    void PropertyChanged(FastPropertyName name);

    // --- Keywords, queue, tags, passes.
    void EnableKeyword(const char* keyword);
    void DisableKeyword(const char* keyword);
    const EngineString& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywordsText(const char* text) { m_ShaderKeywords = text; }
    int32_t GetActualRenderQueue() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue);
    ShaderTagID GetTag(ShaderTagID tag) const;
    void SetTag(ShaderTagID tag, ShaderTagID value) { m_StringTagMap[tag] = value; }
    const ShaderTagMap& GetTagMap() const { return m_StringTagMap; }
    int32_t GetPassCount() const;
    const ChannelAssigns* SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex);
    const ChannelAssigns* SetPassWithShader(RuntimePass& pass, ShaderPassContext& context, Shader* shader,
                                            int32_t passIndex);
    // Marks the shader and the saved textures for the unused-asset collection (the class's fast path).
    void ReportReferencedObjects(GenericSlowGarbageCollector& collector) const;
    void CopySettingsFrom(Material& source);

    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    int32_t GetInstanceOwner() const { return m_InstanceOwner; }
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShaderInstanceID(int32_t instanceID) { m_Shader = PPtr<Shader>(instanceID); }
    DirevPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const std::vector<MaterialPassCacheEntry>& GetPassCache() const { return m_PassCache; }
    std::vector<MaterialPassCacheEntry>& GetPassCacheForEditing() { return m_PassCache; }

private:
    void ReleaseSharedData();
    // The live shader of m_Shader, or null.
    Shader* ResolveShader() const;
    // Steps 2-3 of every setter: build when needed, copy on write, pending refresh; the sheet to write.
    ShaderPropertySheet& PrepareWrite();

    PPtr<Shader> m_Shader;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    int32_t m_CustomRenderQueue = -1;
    ShaderTagMap m_StringTagMap;
    DirevPropertySheet m_SavedProperties;
    int32_t m_InstanceOwner = 0;
    SharedMaterialData* m_SharedData = nullptr;
    std::vector<MaterialPassCacheEntry> m_PassCache;
};

// What the procedural material (class 185) registers to be copied through its own copy; null until then.
using ProceduralMaterialCopyHook = Material* (*)(Material& source);
void SetProceduralMaterialCopyHook(ProceduralMaterialCopyHook hook);

} // namespace Direv

// The facts a property sheet reads of a texture it binds.
ShaderTextureFacts GetShaderTextureFacts(const Texture& texture);
