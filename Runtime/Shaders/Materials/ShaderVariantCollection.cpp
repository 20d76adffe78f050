#include "Runtime/Shaders/Materials/ShaderVariantCollection.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>

namespace {

// A variant as files hold it: its keywords as one text.
struct StoredVariantInfo {
    EngineString keywords;
    int32_t passType = 0;

    static const char* GetTypeString() { return "VariantInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(keywords, "keywords");
        transfer.Transfer(passType, "passType");
    }
};

struct StoredVariantSet {
    std::vector<StoredVariantInfo> items;
};

struct StoredShaderInfo {
    StoredVariantSet variants;

    static const char* GetTypeString() { return "ShaderInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(variants, "variants");
    }
};

struct ShaderReferenceLess {
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

} // namespace

template <>
struct ArrayContainer<StoredVariantSet> {
    using Element = StoredVariantInfo;
    static size_t Size(const StoredVariantSet& c) { return c.items.size(); }
    static void Resize(StoredVariantSet& c, size_t n, MemoryLabel) { c.items.resize(n); }
    static StoredVariantInfo* Data(StoredVariantSet& c) { return c.items.data(); }
};
// The variant list is stored as a "set".
template <>
struct SerializeTraits<StoredVariantSet> : ArraySerializeTraits<StoredVariantSet> {
    static const char* GetTypeString() { return "set"; }
};

ShaderVariantCollection::ShaderVariantCollection(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode) {}

template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    std::multimap<PPtr<Shader>, StoredShaderInfo, ShaderReferenceLess> stored;
    if constexpr (!TransferFunction::kIsReading) {
        for (const auto& [shader, info] : m_Shaders) {
            StoredShaderInfo& out = stored.emplace(PPtr<Shader>(shader), StoredShaderInfo())->second;
            for (const VariantInfo& variant : info.variants) {
                StoredVariantInfo item;
                ShaderKeywordsToString(variant.keywords, item.keywords);
                item.passType = variant.passType;
                out.variants.items.push_back(std::move(item));
            }
        }
    }
    transfer.Transfer(stored, "m_Shaders");
    if constexpr (TransferFunction::kIsReading || !TransferFunction::kIsWriting) {
        // Readers fill the map again; the reference remapper's answers are taken over as well.
        ShaderMap rebuilt;
        for (const auto& [shader, info] : stored) {
            ShaderInfo entry;
            for (const StoredVariantInfo& item : info.variants.items) {
                VariantInfo variant;
                ParseShaderKeywords(item.keywords.c_str(), variant.keywords);
                variant.passType = item.passType;
                entry.variants.push_back(variant);
            }
            // The first entry of a shader wins.
            rebuilt.emplace(shader.GetInstanceID(), std::move(entry));
        }
        if constexpr (TransferFunction::kIsReading) {
            m_Shaders = std::move(rebuilt);
        } else {
            // The remapper visits without changing the variants; only the identifiers may move.
            ShaderMap remapped;
            auto source = m_Shaders.begin();
            for (auto it = stored.begin(); it != stored.end() && source != m_Shaders.end(); ++it, ++source) {
                remapped.emplace(it->first.GetInstanceID(), std::move(source->second));
            }
            m_Shaders = std::move(remapped);
        }
    }
}
IMPLEMENT_OBJECT_TRANSFER(ShaderVariantCollection)

namespace {

// Three zeroed vertices: position, normal, colour, two texture coordinates and a tangent, 60 bytes.
VertexChannelsLayout WarmUpLayout() {
    VertexChannelsLayout layout;
    struct Slot {
        int32_t channel;
        uint8_t offset, dimension;
    };
    constexpr Slot kSlots[] = {
        {kShaderChannelVertex, 0, 3},     {kShaderChannelNormal, 12, 3},    {kShaderChannelColor, 24, 1},
        {kShaderChannelTexCoord0, 28, 2}, {kShaderChannelTexCoord1, 36, 2}, {kShaderChannelTangent, 44, 4},
    };
    for (const Slot& slot : kSlots) {
        VertexChannelsLayout::Channel& channel = layout.channels[slot.channel];
        channel.stream = 0;
        channel.offset = slot.offset;
        channel.format = 0;
        channel.dimension = slot.dimension;
    }
    return layout;
}

// The first pass of the variant's pass type in the first sub-shader that has one, skipping sub-shaders
// above the maximum LOD and those without passes.
RuntimePass* FindWarmUpPass(const RuntimeShader& runtime, int32_t passType) {
    const int32_t maximumLOD = GetGlobalMaximumShaderLOD();
    for (const RuntimeSubShader* sub : runtime.subShaders) {
        if (sub == nullptr || sub->lod > maximumLOD || sub->passes.empty()) {
            continue;
        }
        for (RuntimePass* pass : sub->passes) {
            if (pass != nullptr && pass->lightMode == passType) {
                return pass;
            }
        }
    }
    return nullptr;
}

} // namespace

void ShaderVariantCollection::WarmUp() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "variant collections are warmed up on the main thread");
    if (m_WarmedUp) {
        return;
    }
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDeviceCreated()) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame) {
        device.BeginFrame();
        if (!device.IsValidState()) {
            device.EndFrame();
            return;
        }
    }
    DynamicVBOChunk chunk;
    bool haveChunk = false;
    constexpr int32_t kNoGraphicsApi = 4;
    if (device.GetRenderer() != kNoGraphicsApi) {
        DynamicVBO& vbo = device.GetDynamicVBO();
        if (vbo.GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, &chunk) &&
            DynamicVBO::IsValidChunk(chunk)) {
            if (chunk.vertexData != nullptr) {
                std::memset(chunk.vertexData, 0, size_t(kWarmUpVertexStride) * kWarmUpVertexCount);
            }
            vbo.ReleaseChunk(chunk, kWarmUpVertexCount, 0);
            haveChunk = true;
        }
    }
    if (haveChunk) {
        const Matrix4x4f world = device.GetWorldMatrix();
        const Matrix4x4f view = device.GetViewMatrix();
        const Matrix4x4f projection = device.GetProjectionMatrix();
        Matrix4x4f identity;
        identity.SetIdentity();
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetViewMatrix(identity);
        device.SetProjectionMatrix(ortho);
        ShaderPassContext& context = GetSharedPassContext();
        const ShaderKeywordSet globalKeywords = context.keywords;
        WarmUpEntries(chunk);
        context.keywords = globalKeywords;
        device.SetWorldMatrix(world);
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
    }
    if (beganFrame) {
        device.EndFrame();
    }
}

void ShaderVariantCollection::WarmUpEntries(DynamicVBOChunk& chunk) {
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetSharedPassContext();
    VertexChannelsLayout layout = WarmUpLayout();
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    for (const auto& [shaderID, info] : m_Shaders) {
        Shader* shader = PPtr<Shader>(shaderID);
        RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr) {
            continue;
        }
        for (const VariantInfo& variant : info.variants) {
            if (static_cast<uint32_t>(variant.passType) > kMaxWarmedPassType) {
                continue;
            }
            RuntimePass* pass = FindWarmUpPass(*runtime, variant.passType);
            if (pass == nullptr || pass->kind != kRuntimePassNormal) {
                continue;
            }
            context.keywords = variant.keywords;
            const ChannelAssigns* channels = ApplyPass(*pass, 0, runtime->defaultProperties, context, shader, 0);
            if (channels != nullptr) {
                device.GetDynamicVBO().DrawChunk(chunk, *channels, channels->sourceMap, declaration, nullptr, 0);
            }
        }
    }
}

void WarmUpShaderVariantCollections(const int32_t* instanceIDs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (ShaderVariantCollection* collection = PPtr<ShaderVariantCollection>(instanceIDs[i])) {
            collection->WarmUp();
        }
    }
}
