// The shader asset. The container of compiled sub-programs comes from files (downloaded bundles too),
// so its stored sizes are checked before anything is reserved: a claimed size past the caps or a table
// outside the bytes drops the container, and what is missing builds from the shader's text alone.
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/Compression.h"

#include <climits>
#include <cstring>
#include <type_traits>

namespace {

Shader* gErrorShader = nullptr;
Shader* gClearShader = nullptr;
bool gErrorShaderAsked = false;
bool gClearShaderAsked = false;
RuntimeShader* gDefaultRuntimeShader = nullptr;
bool gRuntimeSetUp = false;
std::vector<int32_t> gRebuildQueue;
std::vector<int32_t> gResetQueue;

uint32_t ReadWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Whether the container's table (4 + 8 x count bytes) lies within it.
bool HasWholeTable(const uint8_t* bytes, size_t size) {
    return size >= 4 && 4 + 8 * static_cast<uint64_t>(ReadWord(bytes)) <= size;
}

void EnsureRuntimeSetUp() {
    if (!gRuntimeSetUp) {
        gRuntimeSetUp = true;
        ShaderLangModuleInit();
    }
}

Shader* LoadBuiltinShader(const char* name) {
    return dynamic_cast<Shader*>(GetBuiltinResources().GetResource(kShaderClassID, name));
}

} // namespace

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode), m_SubProgramBlob(kMemShader) {
    if (gDefaultRuntimeShader == nullptr) {
        EnsureRuntimeSetUp();
    }
    m_RuntimeShader = gDefaultRuntimeShader;
    if (mode != kCreateObjectFromNonMainThread) {
        FindShadowCasterPass();
    }
}

Shader::~Shader() {
    if (gErrorShader == this) {
        gErrorShader = nullptr;
        gErrorShaderAsked = false;
    }
    if (gClearShader == this) {
        gClearShader = nullptr;
        gClearShaderAsked = false;
    }
    if (m_RuntimeShader != nullptr && m_RuntimeShader != gDefaultRuntimeShader) {
        DestroyRuntimeShader(m_RuntimeShader);
    }
    m_RuntimeShader = nullptr;
}

void Shader::CleanupBeforeDestroy() {
    ForgetRuntimeShader();
}

void Shader::ForgetRuntimeShader() {
    if (m_RuntimeShader != nullptr && m_RuntimeShader != gDefaultRuntimeShader) {
        DestroyRuntimeShader(m_RuntimeShader);
    }
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::AfterLoad(AwakeFromLoadMode mode) {
    TextAsset::AfterLoad(mode);
    ParseIfNeeded();
}

void Shader::AfterLoadOnLoadingThread() {
    if (m_RuntimeShader == gDefaultRuntimeShader) {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParse = true;
    }
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer) {
    TextAsset::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading) {
        uint32_t decompressedSize = 0;
        transfer.Transfer(decompressedSize, "decompressedSize");
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        transfer.Transfer(stored, "m_SubProgramBlob");
        transfer.Align();
        ReadSubProgramBlob(decompressedSize, stored);
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        transfer.Align();
    } else {
        // A written shader carries no compiled programs and is always baked.
        uint32_t decompressedSize = 0;
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        bool baked = true;
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(stored, "m_SubProgramBlob");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
}
IMPLEMENT_OBJECT_TRANSFER(Shader)

void Shader::ReadSubProgramBlob(uint32_t decompressedSize, const dynamic_array<uint8_t>& stored) {
    if (stored.empty() || decompressedSize == 0) {
        return;
    }
    const char* name = NamedObject::GetName();
    if (decompressedSize > kMaxDecompressedSize ||
        static_cast<uint64_t>(decompressedSize) > static_cast<uint64_t>(kMaxCompressionRatio) * stored.size()) {
        ReportError(FormatString("Shader '%s': compiled program data claims %u bytes from %zu stored bytes and is "
                                 "ignored",
                                 name, decompressedSize, stored.size())
                        .c_str());
        m_SubProgramBlob.clear();
        return;
    }
    m_SubProgramBlob.resize_uninitialized(decompressedSize);
    size_t inputSize = stored.size();
    size_t written = decompressedSize;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    bool decoded =
        decompressor != nullptr && decompressor->Decompress(stored.data(), inputSize, m_SubProgramBlob.data(), written);
    DestroyDecompressor(decompressor, kMemTempAlloc);
    if (!decoded || written < decompressedSize) {
        written = decoded ? written : 0;
        ReportError(FormatString("Shader '%s': compiled program data decoded to %zu of %u bytes", name, written,
                                 decompressedSize)
                        .c_str());
        m_SubProgramBlob.resize_uninitialized(written);
    }
    if (!m_SubProgramBlob.empty() && !HasWholeTable(m_SubProgramBlob.data(), m_SubProgramBlob.size())) {
        ReportError(
            FormatString("Shader '%s': compiled program data has a table past its end and is ignored", name).c_str());
        m_SubProgramBlob.clear();
    }
}

bool Shader::SetSubProgramContainer(const uint8_t* bytes, size_t size) {
    m_SubProgramBlob.clear();
    if (size == 0) {
        return true;
    }
    if (!HasWholeTable(bytes, size)) {
        return false;
    }
    m_SubProgramBlob.assign(bytes, bytes + size);
    return true;
}

bool Shader::GetSubProgramBytes(int32_t index, const uint8_t*& bytes, size_t& size) const {
    bytes = nullptr;
    size = 0;
    const size_t blobSize = m_SubProgramBlob.size();
    if (blobSize == 0 || index < 0 || !HasWholeTable(m_SubProgramBlob.data(), blobSize)) {
        return false;
    }
    const uint8_t* blob = m_SubProgramBlob.data();
    if (static_cast<uint32_t>(index) >= ReadWord(blob)) {
        return false;
    }
    const uint32_t offset = ReadWord(blob + 4 + 8 * static_cast<size_t>(index));
    const uint32_t length = ReadWord(blob + 8 + 8 * static_cast<size_t>(index));
    if (static_cast<uint64_t>(offset) + length > blobSize) {
        return false;
    }
    bytes = blob + offset;
    size = length;
    return true;
}

bool Shader::UsesDefaultRuntimeShader() const {
    return m_RuntimeShader == gDefaultRuntimeShader;
}

bool Shader::SetScript(const char* text) {
    m_Script = text != nullptr ? text : "";
    m_NeedsParse = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseIfNeeded();
    return m_RuntimeShader != gDefaultRuntimeShader;
}

void Shader::ParseIfNeeded() {
    // Shaders that name each other (fallbacks, use passes) would otherwise build each other forever.
    if (m_Building) {
        return;
    }
    if (m_NeedsParse || m_RuntimeShader == nullptr) {
        ParseAndBuild();
        UpdateShadowCasterPass();
    }
}

void Shader::ParseAndBuild() {
    m_NeedsParse = false;
    if (m_RuntimeShader != gDefaultRuntimeShader) {
        DestroyRuntimeShader(m_RuntimeShader);
    }
    m_RuntimeShader = nullptr;
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> parsed;
    m_Building = true;
    RuntimeShader* built = ParseAndBuildShaderLang(m_Script.c_str(), m_Script.size(), m_Dependencies, m_ShaderIsBaked,
                                                   parsed, errors, CurrentShaderRenderer(), this);
    m_Building = false;
    parsed.reset();
    // The compiled programs were made during the build.
    m_SubProgramBlob = dynamic_array<uint8_t>(kMemShader);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_ParsedName = ShaderLang::GetCurrentShaderName().c_str();
    if (built == nullptr) {
        LogToConsoleF("WARNING: Shader ");
        LogToConsoleF("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        built = gDefaultRuntimeShader;
    }
    m_RuntimeShader = built;
}

void Shader::UpdateShadowCasterPass() {
    if (m_RuntimeShader == nullptr) {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    PostLoadShader(*m_RuntimeShader);
    FindShadowCasterPass();
}

void Shader::FindShadowCasterPass() {
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr) {
        return;
    }
    for (RuntimeSubShader* sub : m_RuntimeShader->subShaders) {
        for (size_t i = 0; i < sub->passes.size(); ++i) {
            auto mode = sub->passes[i]->tags.find(kTagLightMode);
            if (mode != sub->passes[i]->tags.end() && StrICmp(GetShaderTagName(mode->second), "SHADOWCASTER") == 0) {
                m_ShadowCasterPass = sub->passes[i];
                m_ShadowCasterPassIndex = static_cast<int32_t>(i);
                return;
            }
        }
    }
}

RuntimePass* Shader::GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const {
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 ||
        static_cast<size_t>(subShaderIndex) >= m_RuntimeShader->subShaders.size()) {
        return nullptr;
    }
    const RuntimeSubShader& sub = *m_RuntimeShader->subShaders[static_cast<size_t>(subShaderIndex)];
    if (!sub.castsShadows) {
        return nullptr;
    }
    if (sub.shadowCasterPass >= 0 && static_cast<size_t>(sub.shadowCasterPass) < sub.passes.size()) {
        passIndex = sub.shadowCasterPass;
        return sub.passes[static_cast<size_t>(sub.shadowCasterPass)];
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int32_t Shader::GetActiveSubShaderIndex() const {
    return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0;
}

int32_t Shader::FindSubShaderWithTag(int32_t tag, int32_t value) const {
    if (m_RuntimeShader == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_RuntimeShader->subShaders.size(); ++i) {
        const ShaderTagMap& tags = m_RuntimeShader->subShaders[i]->tags;
        auto found = tags.find(tag);
        if (found != tags.end() && found->second == value) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool Shader::IsBatchingDisabled(float lodFade) const {
    if (m_RuntimeShader == nullptr) {
        return false;
    }
    switch (m_RuntimeShader->disableBatching) {
        case 1:
            return true;
        case 2:
            return lodFade != 0.0f;
        default:
            return false;
    }
}

Shader* Shader::GetErrorShader() {
    if (!gErrorShaderAsked) {
        gErrorShaderAsked = true;
        gErrorShader = LoadBuiltinShader("Internal-ErrorShader.shader");
        if (gErrorShader != nullptr) {
            gErrorShader->ParseIfNeeded();
            gDefaultRuntimeShader = gErrorShader->m_RuntimeShader;
        }
    }
    return gErrorShader;
}

Shader* Shader::GetClearShader() {
    if (!gClearShaderAsked) {
        gClearShaderAsked = true;
        gClearShader = LoadBuiltinShader("Internal-Clear.shader");
    }
    return gClearShader;
}

void Shader::SetClearShaderForTests(Shader* shader) {
    gClearShaderAsked = true;
    gClearShader = shader;
}

RuntimeShader* Shader::GetDefaultRuntimeShader() {
    return gDefaultRuntimeShader;
}

void Shader::ReleaseDefaultShader() {
    if (gDefaultRuntimeShader != nullptr) {
        RuntimeShader* released = gDefaultRuntimeShader;
        gDefaultRuntimeShader = nullptr;
        if (gErrorShader != nullptr && gErrorShader->m_RuntimeShader == released) {
            gErrorShader->m_RuntimeShader = nullptr;
            gErrorShader->m_ShadowCasterPass = nullptr;
        }
        // Shaders still on the default forget it, so that nothing points at the freed shader.
        dynamic_array<Object*> shaders(kMemTempAlloc);
        FindAllObjectsOfClass(kShaderClassID, shaders, false);
        for (Object* object : shaders) {
            auto* shader = static_cast<Shader*>(object);
            if (shader->m_RuntimeShader == released) {
                shader->m_RuntimeShader = nullptr;
                shader->m_ShadowCasterPass = nullptr;
            }
        }
        DestroyRuntimeShader(released);
    }
    ShaderLangModuleCleanup();
    gRuntimeSetUp = false;
}

int32_t Shader::GetGlobalMaximumLOD() {
    return GetGlobalMaximumShaderLOD();
}

void Shader::QueueRebuild(Shader* shader) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "shader queues are main-thread data");
    gRebuildQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueReset(Shader* shader) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "shader queues are main-thread data");
    gResetQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::ProcessShaderQueues() {
    if (gRebuildQueue.empty() && gResetQueue.empty()) {
        return;
    }
    std::vector<int32_t> rebuild;
    rebuild.swap(gRebuildQueue);
    for (int32_t id : rebuild) {
        auto* shader = dynamic_cast<Shader*>(FindObjectByInstanceID(id));
        if (shader == nullptr || shader->m_RuntimeShader == nullptr ||
            shader->m_RuntimeShader == gDefaultRuntimeShader) {
            continue;
        }
        RemoveUnsupportedSubShaders(*shader->m_RuntimeShader, shader->m_ParsedName.c_str());
        if (shader->m_ShadowCasterPass != nullptr) {
            shader->FindShadowCasterPass();
        }
        if (shader->m_RuntimeShader->subShaders.empty()) {
            gResetQueue.push_back(id);
        }
    }
    std::vector<int32_t> reset;
    reset.swap(gResetQueue);
    for (int32_t id : reset) {
        auto* shader = dynamic_cast<Shader*>(FindObjectByInstanceID(id));
        if (shader == nullptr || shader->m_RuntimeShader == nullptr ||
            shader->m_RuntimeShader == gDefaultRuntimeShader) {
            continue;
        }
        DestroyRuntimeShader(shader->m_RuntimeShader);
        shader->m_RuntimeShader = gDefaultRuntimeShader;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterPassIndex = 0;
    }
}

void Shader::ResetStaticStateForTests() {
    ReleaseDefaultShader();
    gErrorShader = nullptr;
    gClearShader = nullptr;
    gErrorShaderAsked = false;
    gClearShaderAsked = false;
    gRebuildQueue.clear();
    gResetQueue.clear();
}

void Shader::SetErrorShaderForTests(Shader* shader) {
    gErrorShaderAsked = true;
    gErrorShader = shader;
    gDefaultRuntimeShader = shader != nullptr ? shader->m_RuntimeShader : nullptr;
}

const std::vector<int32_t>& Shader::GetRebuildQueueForTests() {
    return gRebuildQueue;
}

const std::vector<int32_t>& Shader::GetResetQueueForTests() {
    return gResetQueue;
}
