#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <cstring>

ShaderTextureFacts GetShaderTextureFacts(const Texture& texture) {
    ShaderTextureFacts facts;
    facts.storedTextureID = static_cast<int32_t>(texture.GetTextureID());
    facts.queriedTextureID = static_cast<int32_t>(texture.GetUnscaledTextureID());
    facts.dimension = texture.GetDimension();
    facts.dataWidth = texture.GetDataWidth();
    facts.dataHeight = texture.GetDataHeight();
    facts.gpuWidth = texture.GetGLWidth();
    facts.gpuHeight = texture.GetGLHeight();
    facts.texelWidth = texture.GetTexelSizeX();
    facts.texelHeight = texture.GetTexelSizeY();
    // The texture's lightmap format is its HDR decode kind; a linear stored colour space asks for
    // linear decoding.
    facts.hdrDecodeKind = texture.GetLightmapFormat();
    facts.linearDecode = texture.GetStoredColorSpace() != 0;
    return facts;
}

namespace {

// A property or tag name as files hold it; maps of them are written in byte-wise name order.
struct StoredPropertyName {
    EngineString name;

    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(name, "name");
    }
};

bool ByteLess(const EngineString& a, const EngineString& b) {
    const size_t common = std::min(a.size(), b.size());
    const int order = std::memcmp(a.data(), b.data(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}

struct StoredNameLess {
    bool operator()(const StoredPropertyName& a, const StoredPropertyName& b) const { return ByteLess(a.name, b.name); }
    bool operator()(const EngineString& a, const EngineString& b) const { return ByteLess(a, b); }
};

// A saved map in its stored form: name texts in byte-wise order. Reading resolves the names again (new
// ones are registered); a name met twice keeps its first value.
template <class TransferFunction, class Value>
void TransferSavedMap(TransferFunction& transfer, std::map<int32_t, Value>& map, const char* name) {
    std::multimap<StoredPropertyName, Value, StoredNameLess> stored;
    if constexpr (!TransferFunction::kIsReading) {
        for (const auto& [id, value] : map) {
            stored.emplace(StoredPropertyName{EngineString(ShaderPropertyName::GetName(id))}, value);
        }
    }
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::kIsReading) {
        map.clear();
        for (const auto& [key, value] : stored) {
            map.emplace(ShaderPropertyName::GetID(key.name.c_str()), value);
        }
    } else if constexpr (!TransferFunction::kIsWriting) {
        // The reference remapper may have replaced texture references.
        for (const auto& [key, value] : stored) {
            map[ShaderPropertyName::GetID(key.name.c_str())] = value;
        }
    }
}

int32_t FindPropertyIndex(const ShaderPropertySheet& sheet, FastPropertyName name, int32_t kind) {
    for (int32_t i = sheet.GetKindBound(kind), end = sheet.GetKindBound(kind + 1); i < end; ++i) {
        if (sheet.GetName(i) == name) {
            return i;
        }
    }
    return -1;
}

// The scale and offset of a texture entry's "_ST" vector; (1, 1) and (0, 0) while it has none.
void ReadScaleOffset(const ShaderPropertySheet& sheet, const ShaderTextureEntry& entry, Vector2f& scale,
                     Vector2f& offset) {
    if (entry.scaleOffsetOffset >= 0) {
        const Vector4f st = sheet.GetTextureScaleOffset(entry.scaleOffsetOffset);
        scale = Vector2f(st.x, st.y);
        offset = Vector2f(st.z, st.w);
    } else {
        scale = Vector2f(1.0f, 1.0f);
        offset = Vector2f(0.0f, 0.0f);
    }
}

void ApplyTextureTo(ShaderPropertySheet& sheet, FastPropertyName name, const DirevTexEnv& env) {
    Texture* texture = env.m_Texture;
    ShaderTextureFacts facts;
    if (texture != nullptr) {
        facts = GetShaderTextureFacts(*texture);
    }
    sheet.SetTextureWithScaleOffset(name, texture != nullptr ? &facts : nullptr, env.m_Scale.x, env.m_Scale.y,
                                    env.m_Offset.x, env.m_Offset.y, true);
}

bool Holds(const dynamic_array<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
bool Holds(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

RuntimePass* ShadowCasterPassOf(const Shader& shader) {
    int32_t passIndex = 0;
    return shader.GetShadowCasterPass(shader.GetActiveSubShaderIndex(), passIndex);
}

void AssertMainThread() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "materials are changed on the main thread only");
}

Direv::Material* gDefaultMaterial = nullptr;
Direv::Material* gMissingMaterial = nullptr;
Direv::ProceduralMaterialCopyHook gProceduralCopy = nullptr;

} // namespace

template <class TransferFunction>
void DirevTexEnv::Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

// ---------------------------------------------------------------------------------------------------
// Saved properties

bool DirevPropertySheet::AddMissingDefaults(const ShaderPropertySheet& defaults) {
    bool added = false;
    for (int32_t i = defaults.GetKindBound(kShaderPropFloat); i < defaults.GetKindBound(kShaderPropFloat + 1); ++i) {
        added |= m_Floats.emplace(defaults.GetName(i).index, defaults.GetFloatAt(i)).second;
    }
    for (int32_t i = defaults.GetKindBound(kShaderPropVector); i < defaults.GetKindBound(kShaderPropVector + 1); ++i) {
        if ((defaults.GetFlags(i) & kShaderPropFlagAuxiliary) == 0) {
            added |= m_Colors.emplace(defaults.GetName(i).index, SavedColor(defaults.GetVectorAt(i))).second;
        }
    }
    for (int32_t i = defaults.GetKindBound(kShaderPropTexture); i < defaults.GetKindBound(kShaderPropTexture + 1);
         ++i) {
        const int32_t id = defaults.GetName(i).index;
        if (m_TexEnvs.find(id) == m_TexEnvs.end()) {
            DirevTexEnv env;
            ReadScaleOffset(defaults, defaults.GetTextureEntryAt(static_cast<int32_t>(defaults.GetOffset(i))),
                            env.m_Scale, env.m_Offset);
            m_TexEnvs.emplace(id, env);
            added = true;
        }
    }
    return added;
}

void DirevPropertySheet::ApplyTo(ShaderPropertySheet& sheet) const {
    for (const auto& [id, value] : m_Floats) {
        if (sheet.FindFloat(FastPropertyName(id)) >= 0) {
            sheet.SetFloat(FastPropertyName(id), 0, value);
        }
    }
    for (const auto& [id, value] : m_Colors) {
        if (sheet.FindVector(FastPropertyName(id)) >= 0) {
            sheet.SetVector(FastPropertyName(id), value.ToVector(), 0);
        }
    }
    for (const auto& [id, env] : m_TexEnvs) {
        if (sheet.FindTexture(FastPropertyName(id)) >= 0) {
            ApplyTextureTo(sheet, FastPropertyName(id), env);
        }
    }
}

void DirevPropertySheet::MergeMissingFrom(const DirevPropertySheet& other) {
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void DirevPropertySheet::Clear() {
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

template <class TransferFunction>
void DirevPropertySheet::Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    TransferSavedMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferSavedMap(transfer, m_Floats, "m_Floats");
    TransferSavedMap(transfer, m_Colors, "m_Colors");
}

// ---------------------------------------------------------------------------------------------------
// Shared data

SharedMaterialData::SharedMaterialData(MemoryLabel label) : ThreadSharedObject(label), properties(label) {}

SharedMaterialData::SharedMaterialData(MemoryLabel label, const SharedMaterialData& source)
    : ThreadSharedObject(label), shader(source.shader), properties(label, source.properties), keywords(source.keywords),
      shadowCasterHash(source.shadowCasterHash), stateHash(source.stateHash), flags(source.flags) {}

namespace Direv {

void SetProceduralMaterialCopyHook(ProceduralMaterialCopyHook hook) {
    gProceduralCopy = hook;
}

Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material() {
    ReleaseSharedData();
    ResetPassCaches();
}

void Material::ReleaseSharedData() {
    ThreadSharedObject::Release(m_SharedData);
    m_SharedData = nullptr;
}

void Material::CleanupBeforeDestroy() {
    if (m_SharedData != nullptr) {
        m_SharedData->ClearFlag(SharedMaterialData::kBuilt);
        ReleaseSharedData();
    }
    NamedObject::CleanupBeforeDestroy();
}

void Material::AfterLoad(AwakeFromLoadMode mode) {
    NamedObject::AfterLoad(mode);
    MakeSharedDataPrivate();
    ShaderKeywordSet keywords;
    ParseShaderKeywords(m_ShaderKeywords.c_str(), keywords);
    GetWritableSharedData().keywords = keywords;
    ClearBuiltProperties();
    BuildProperties();
}

void Material::Reset() {
    NamedObject::Reset();
    m_CustomRenderQueue = -1;
    ClearBuiltProperties();
    m_SavedProperties.Clear();
    MakeSharedDataPrivate();
    Shader* shader = m_Shader;
    GetWritableSharedData().shader = shader;
    if (shader == nullptr && Shader::GetErrorShader() == nullptr) {
        return;
    }
    ParseShaderKeywords(m_ShaderKeywords.c_str(), GetWritableSharedData().keywords);
    BuildProperties();
}

size_t Material::GetOwnedMemorySize() const {
    size_t size = NamedObject::GetOwnedMemorySize();
    if (IsBuilt()) {
        size += m_SharedData->properties.GetSerializedSize() + sizeof(ShaderPropertySheet);
    }
    return size;
}

// ---------------------------------------------------------------------------------------------------
// Creation

Material* Material::CreateMaterialObject(MemoryLabel label) {
    auto* material = static_cast<Material*>(ProduceObject(kClassID, 0, label, kCreateObjectDefault));
    VESPRIN_ASSERT(material != nullptr, "the material class is registered");
    material->Reset();
    material->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

Material* Material::CreateForShader(Shader* shader, uint32_t hideFlags) {
    Material* material = CreateMaterialObject(kMemMaterial);
    material->SetHideFlags(hideFlags);
    material->SetName(shader != nullptr ? shader->GetName() : "");
    material->m_Shader = PPtr<Shader>(shader);
    material->MakeSharedDataPrivate();
    material->GetWritableSharedData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateCopy(Material& source, uint32_t hideFlags) {
    Material* material = CreateMaterialObject(kMemMaterial);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.MergeMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, Object& renderer) {
    Material* source = material != nullptr ? material : GetDefaultMaterial();
    if (source == nullptr) {
        return nullptr;
    }
    if (source->m_InstanceOwner == renderer.GetInstanceID()) {
        return source;
    }
    if (!source->IsBuilt()) {
        source->BuildProperties();
    }
    Material* copy = nullptr;
    if (source->GetClassID() == kProceduralMaterialClassID && gProceduralCopy != nullptr) {
        copy = gProceduralCopy(*source);
    }
    if (copy == nullptr) {
        copy = CreateMaterialObject(source->GetMemoryLabel());
    }
    EngineString name(source->GetName());
    name += " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = source->m_Shader;
    copy->m_InstanceOwner = renderer.GetInstanceID();
    copy->ReleaseSharedData();
    if (source->m_SharedData != nullptr) {
        copy->m_SharedData = NewShared<SharedMaterialData>(kMemMaterial, *source->m_SharedData);
    }
    copy->CopySettingsFrom(*source);
    copy->m_SavedProperties = source->m_SavedProperties;
    return copy;
}

Material* Material::GetDefaultMaterial() {
    if (gDefaultMaterial == nullptr) {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->LookUpShaderByName("Standard") : nullptr;
        if (shader == nullptr) {
            shader = Shader::GetErrorShader();
        }
        gDefaultMaterial = CreateForShader(shader, kHideFlagHiddenHelper);
    }
    return gDefaultMaterial;
}

Material* Material::GetMissingMaterial() {
    if (gMissingMaterial == nullptr) {
        gMissingMaterial = CreateForShader(nullptr, kHideFlagHiddenHelper);
    }
    return gMissingMaterial;
}

void Material::CleanupClass() {
    gDefaultMaterial = nullptr;
    gMissingMaterial = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Shader and build

Shader* Material::GetShader() const {
    Shader* shader = ResolveShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

void Material::SetShader(Shader* shader) {
    AssertMainThread();
    m_Shader = PPtr<Shader>(shader);
    BuildProperties();
    m_CustomRenderQueue = -1;
    ResetPassCaches();
}

void Material::BuildProperties() {
    AssertMainThread();
    Shader* shader = GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->defaultProperties == nullptr) {
        return;
    }
    MakeSharedDataPrivate();
    SharedMaterialData& data = GetWritableSharedData();
    data.properties.CopyFrom(*runtime->defaultProperties);
    m_SavedProperties.AddMissingDefaults(*runtime->defaultProperties);
    m_SavedProperties.ApplyTo(data.properties);
    data.shader = shader;
    data.Set(SharedMaterialData::kBuilt);
    UpdateStateHashes();
}

void Material::ClearBuiltProperties() {
    MakeSharedDataPrivate();
    SharedMaterialData& data = GetWritableSharedData();
    data.properties.Clear(false);
    data.ClearFlag(SharedMaterialData::kBuilt);
    data.Set(SharedMaterialData::kPendingRefresh);
}

void Material::MakeSharedDataPrivate() {
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1) {
        return;
    }
    SharedMaterialData* copy = NewShared<SharedMaterialData>(kMemMaterial, *m_SharedData);
    ThreadSharedObject::Release(m_SharedData);
    m_SharedData = copy;
}

SharedMaterialData& Material::GetWritableSharedData() {
    if (m_SharedData == nullptr) {
        m_SharedData = NewShared<SharedMaterialData>(kMemMaterial);
    }
    return *m_SharedData;
}

SharedMaterialData* Material::AcquireSharedMaterialData() {
    if (!IsBuilt()) {
        BuildProperties();
    }
    SharedMaterialData& data = GetWritableSharedData();
    if (data.Has(SharedMaterialData::kHashesStale)) {
        UpdateStateHashes();
    }
    if (m_SharedData->Has(SharedMaterialData::kPendingRefresh)) {
        ResetPassCaches();
    }
    m_SharedData->AddRef();
    return m_SharedData;
}

void Material::UpdateStateHashes() {
    MakeSharedDataPrivate();
    SharedMaterialData& data = GetWritableSharedData();
    data.ClearFlag(SharedMaterialData::kHashesStale);
    data.shadowCasterHash = 0;
    data.stateHash = 0;
    Shader* shader = ResolveShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || !data.Has(SharedMaterialData::kBuilt)) {
        return;
    }
    ShaderPassContext& context = GetSharedPassContext();
    if (RuntimePass* caster = ShadowCasterPassOf(*shader)) {
        data.shadowCasterHash = static_cast<int32_t>(
            ComputePassValuesHash(*caster, data.keywords, &data.properties, &context.properties, shader));
    }
    data.stateHash = ComputeStateHash(runtime->usedProperties, &data.properties, &context.properties);
    // Device states need a device; without one they are made when a pass is first applied on one.
    if (IsGfxDeviceCreated()) {
        CreateShaderDeviceStates(*runtime, data.stateHash, &data.properties, &context.properties);
    }
}

void Material::ResetPassCaches() {
    for (MaterialPassCacheEntry& entry : m_PassCache) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            if (entry.objects[slot] != nullptr) {
                ThreadSharedObject::Release(entry.objects[slot]);
                entry.objects[slot] = nullptr;
            }
            entry.pointers[slot] = nullptr;
            entry.order[slot] = static_cast<uint8_t>(3 - slot);
        }
    }
    if (m_SharedData != nullptr) {
        MakeSharedDataPrivate();
        m_SharedData->ClearFlag(SharedMaterialData::kPendingRefresh);
    }
}

// ---------------------------------------------------------------------------------------------------
// Properties

ShaderPropertySheet& Material::PrepareWrite() {
    AssertMainThread();
    if (!IsBuilt()) {
        BuildProperties();
    }
    MakeSharedDataPrivate();
    SharedMaterialData& data = GetWritableSharedData();
    data.Set(SharedMaterialData::kPendingRefresh);
    return data.properties;
}

void Material::SetFloat(FastPropertyName name, float value) {
    auto saved = m_SavedProperties.m_Floats.find(name.index);
    if (saved != m_SavedProperties.m_Floats.end()) {
        saved->second = value;
    }
    PrepareWrite().SetFloat(name, 0, value);
    PropertyChanged(name);
}

void Material::SetColor(FastPropertyName name, const Vector4f& color) {
    auto saved = m_SavedProperties.m_Colors.find(name.index);
    if (saved != m_SavedProperties.m_Colors.end()) {
        saved->second = SavedColor(color);
    }
    PrepareWrite().SetVector(name, color, 0);
    PropertyChanged(name);
}

void Material::SetColorComponent(FastPropertyName name, int32_t component, float value) {
    if (component < 0 || component > 3) {
        return;
    }
    auto saved = m_SavedProperties.m_Colors.find(name.index);
    if (saved != m_SavedProperties.m_Colors.end()) {
        saved->second[component] = value;
    }
    PrepareWrite().SetVectorComponent(name, component, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0, value);
    PropertyChanged(name);
}

void Material::SetTexture(FastPropertyName name, Texture* texture) {
    AssertMainThread();
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end()) {
        saved->second.m_Texture = PPtr<Texture>(texture);
    }
    Shader* shader = GetShader();
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr) {
        ShaderPropertySheet& sheet = PrepareWrite();
        ShaderTextureFacts facts;
        if (texture != nullptr) {
            facts = GetShaderTextureFacts(*texture);
        }
        sheet.SetTexture(name, texture != nullptr ? &facts : nullptr, true);
    }
    PropertyChanged(name);
}

void Material::SetTextureScaleAndOffset(FastPropertyName name, const Vector2f& scale, const Vector2f& offset) {
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end()) {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    PrepareWrite().SetTextureScaleOffset(name, scale.x, scale.y, offset.x, offset.y);
    PropertyChanged(name);
}

void Material::SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value) {
    if (component < 0 || component > 3) {
        return;
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end()) {
        DirevTexEnv& env = saved->second;
        float* fields[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
        *fields[component] = value;
    }
    PrepareWrite().SetTextureScaleOffsetComponent(name, component, value);
    PropertyChanged(name);
}

float Material::GetFloat(FastPropertyName name) {
    if (!IsBuilt()) {
        BuildProperties();
    }
    if (m_SharedData == nullptr) {
        return 0.0f;
    }
    const int32_t index = FindPropertyIndex(m_SharedData->properties, name, kShaderPropFloat);
    return index >= 0 ? m_SharedData->properties.GetFloatAt(index) : 0.0f;
}

Vector4f Material::GetColor(FastPropertyName name) {
    if (!IsBuilt()) {
        BuildProperties();
    }
    if (m_SharedData == nullptr) {
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const int32_t index = FindPropertyIndex(m_SharedData->properties, name, kShaderPropVector);
    return index >= 0 ? m_SharedData->properties.GetVectorAt(index) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Texture* Material::GetTexture(FastPropertyName name) {
    if (!IsBuilt()) {
        BuildProperties();
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    return saved != m_SavedProperties.m_TexEnvs.end() ? static_cast<Texture*>(saved->second.m_Texture) : nullptr;
}

void Material::GetTextureScaleAndOffset(FastPropertyName name, Vector2f& scale, Vector2f& offset) {
    if (!IsBuilt()) {
        BuildProperties();
    }
    if (m_SharedData != nullptr) {
        const int32_t entry = m_SharedData->properties.FindTexture(name);
        if (entry >= 0) {
            ReadScaleOffset(m_SharedData->properties, m_SharedData->properties.GetTextureEntryAt(entry), scale, offset);
            return;
        }
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end()) {
        scale = saved->second.m_Scale;
        offset = saved->second.m_Offset;
        return;
    }
    scale = Vector2f(1.0f, 1.0f);
    offset = Vector2f(0.0f, 0.0f);
}

bool Material::HasProperty(FastPropertyName name) {
    if (!IsBuilt()) {
        BuildProperties();
    }
    return m_SharedData != nullptr && m_SharedData->properties.HasProperty(name);
}

Shader* Material::ResolveShader() const {
    Object* object = FindObjectByInstanceID(m_Shader.GetInstanceID());
    // The built data names the shader it came from; while that one is live no cast is needed.
    if (object != nullptr && m_SharedData != nullptr && object == m_SharedData->shader) {
        return m_SharedData->shader;
    }
    return m_Shader;
}

void Material::PropertyChanged(FastPropertyName name) {
    if (!IsBuilt()) {
        return;
    }
    Shader* shader = ResolveShader();
    if (shader == nullptr) {
        return;
    }
    MakeSharedDataPrivate();
    m_SharedData->shader = shader;
    RuntimePass* caster = ShadowCasterPassOf(*shader);
    RuntimeShader* runtime = shader->GetRuntimeShader();
    if ((caster != nullptr && Holds(caster->state.properties, name.index)) ||
        (runtime != nullptr && Holds(runtime->usedProperties, name.index))) {
        m_SharedData->Set(SharedMaterialData::kHashesStale);
    }
}

// ---------------------------------------------------------------------------------------------------
// Keywords, queue, tags, passes

namespace {
void ChangeKeyword(Material& material, SharedMaterialData& data, EngineString& text, const char* keyword, bool enable) {
    const int32_t index = ShaderKeywordMap::GetIndex(keyword);
    if (index == ShaderKeywordMap::kInvalidKeyword || data.keywords.IsEnabled(index) == enable) {
        return;
    }
    if (enable) {
        data.keywords.Enable(index);
    } else {
        data.keywords.Disable(index);
    }
    ShaderKeywordsToString(data.keywords, text);
    material.MakeSharedDataPrivate();
    material.GetWritableSharedData().Set(SharedMaterialData::kHashesStale);
}
} // namespace

void Material::EnableKeyword(const char* keyword) {
    AssertMainThread();
    MakeSharedDataPrivate();
    ChangeKeyword(*this, GetWritableSharedData(), m_ShaderKeywords, keyword, true);
}

void Material::DisableKeyword(const char* keyword) {
    AssertMainThread();
    MakeSharedDataPrivate();
    ChangeKeyword(*this, GetWritableSharedData(), m_ShaderKeywords, keyword, false);
}

int32_t Material::GetActualRenderQueue() const {
    if (m_CustomRenderQueue >= 0) {
        return m_CustomRenderQueue;
    }
    Shader* shader = GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->queue : 2000;
}

void Material::SetCustomRenderQueue(int32_t queue) {
    if (queue != m_CustomRenderQueue) {
        m_CustomRenderQueue = queue;
    }
}

ShaderTagID Material::GetTag(ShaderTagID tag) const {
    auto found = m_StringTagMap.find(tag);
    return found != m_StringTagMap.end() ? found->second : -1;
}

int32_t Material::GetPassCount() const {
    Shader* shader = GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    RuntimeSubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    return sub != nullptr ? sub->GetPassCount() : 0;
}

const ChannelAssigns* Material::SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex) {
    Shader* shader = GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShaderIndex < 0 || static_cast<size_t>(subShaderIndex) >= runtime->subShaders.size()) {
        return nullptr;
    }
    RuntimeSubShader& sub = *runtime->subShaders[static_cast<size_t>(subShaderIndex)];
    if (passIndex < 0 || passIndex >= sub.GetPassCount()) {
        return nullptr;
    }
    return SetPassWithShader(*sub.passes[static_cast<size_t>(passIndex)], context, shader, passIndex);
}

const ChannelAssigns* Material::SetPassWithShader(RuntimePass& pass, ShaderPassContext& context, Shader* shader,
                                                  int32_t passIndex) {
    const ShaderKeywordSet remembered = context.keywords;
    if (!IsBuilt()) {
        BuildProperties();
    }
    SharedMaterialData& data = GetWritableSharedData();
    if (data.Has(SharedMaterialData::kHashesStale)) {
        UpdateStateHashes();
    }
    if (m_SharedData->Has(SharedMaterialData::kPendingRefresh)) {
        ResetPassCaches();
    }
    context.keywords.words[0] |= m_SharedData->keywords.words[0];
    context.keywords.words[1] |= m_SharedData->keywords.words[1];
    const ChannelAssigns* channels = nullptr;
    if (IsGfxDeviceCreated()) {
        GetGfxDevice().AddPassStats();
        channels = ApplyPass(pass, m_SharedData->stateHash, &m_SharedData->properties, context, shader, passIndex);
    }
    context.keywords = remembered;
    return channels;
}

void Material::ReportReferencedObjects(GenericSlowGarbageCollector& collector) const {
    collector.MarkByInstanceID(m_Shader.GetInstanceID());
    for (const auto& [id, env] : m_SavedProperties.m_TexEnvs) {
        collector.MarkByInstanceID(env.m_Texture.GetInstanceID());
    }
}

void Material::CopySettingsFrom(Material& source) {
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&source != this) {
        m_StringTagMap = source.m_StringTagMap;
    }
    m_LightmapFlags = source.m_LightmapFlags;
    MakeSharedDataPrivate();
    const ShaderKeywordSet keywords = source.GetWritableSharedData().keywords;
    GetWritableSharedData().keywords = keywords;
}

// ---------------------------------------------------------------------------------------------------
// Transfers

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.SetVersion(6);
    if constexpr (TransferFunction::kIsWriting) {
        if (!IsBuilt()) {
            Shader* shader = m_Shader;
            if (shader != nullptr && shader->GetRuntimeShader() != nullptr &&
                shader->GetRuntimeShader()->defaultProperties != nullptr) {
                m_SavedProperties.AddMissingDefaults(*shader->GetRuntimeShader()->defaultProperties);
            }
        }
    }
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

    std::multimap<EngineString, EngineString, StoredNameLess> tags;
    if constexpr (!TransferFunction::kIsReading) {
        for (const auto& [tag, value] : m_StringTagMap) {
            tags.emplace(EngineString(GetShaderTagName(tag)), EngineString(GetShaderTagName(value)));
        }
    }
    transfer.Transfer(tags, "stringTagMap");
    if constexpr (TransferFunction::kIsReading) {
        m_StringTagMap.clear();
        for (const auto& [tag, value] : tags) {
            m_StringTagMap.emplace(GetShaderTagID(tag.c_str()), GetShaderTagID(value.c_str()));
        }
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

} // namespace Direv

IMPLEMENT_OBJECT_TRANSFER(Direv::Material)
