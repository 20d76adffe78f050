#include "Runtime/Camera/RenderingCommandBuffer.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void ReportOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportOnce(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ReportLogMessageOnce(text, kLogModeError, 0);
}

size_t RoundUp(size_t value, size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Reads fields within the stream's length; a read past the end marks the reader failed and gives zeros.
class StreamReader {
public:
    StreamReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_Position >= m_Size; }
    bool Failed() const { return m_Failed; }
    size_t Position() const { return m_Position; }
    void Align(size_t alignment) { m_Position = RoundUp(m_Position, alignment); }
    template <class T>
    T Read() {
        T value{};
        if (m_Failed || m_Position + sizeof(T) > m_Size) {
            m_Failed = true;
            return value;
        }
        std::memcpy(&value, m_Data + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return value;
    }
    Matrix4x4f ReadMatrix() {
        Matrix4x4f matrix;
        for (float& value : matrix.m_Data) {
            value = Read<float>();
        }
        return matrix;
    }
    TextureRef ReadTextureRef() {
        TextureRef ref;
        ref.instanceID = Read<int32_t>();
        ref.builtinType = Read<int32_t>();
        ref.temporaryName = Read<int32_t>();
        return ref;
    }
    // The property block that follows a record: its bytes, padded to 4; null when empty or cut short.
    const uint8_t* ReadBlock(int32_t byteCount) {
        Align(4);
        if (byteCount <= 0) {
            return nullptr;
        }
        const size_t padded = RoundUp(size_t(byteCount), 4);
        if (m_Failed || m_Position + padded > m_Size) {
            m_Failed = true;
            return nullptr;
        }
        const uint8_t* block = m_Data + m_Position;
        m_Position += padded;
        return block;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Failed = false;
};

template <class T>
T* Resolve(int32_t instanceID) {
    return instanceID != 0 ? dynamic_cast<T*>(FindObjectByInstanceID(instanceID)) : nullptr;
}

int32_t ActiveSubShader(Direv::Material& material) {
    Shader* shader = material.GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->activeSubShader : 0;
}

const char* PropertyNameText(int32_t nameID) {
    const char* name = nameID != -1 ? FastPropertyName(nameID).GetName() : nullptr;
    return name != nullptr ? name : "<noninit>";
}

void SetGlobalTexture(ShaderPassContext& context, int32_t nameID, Texture* texture) {
    ShaderTextureFacts facts;
    if (texture != nullptr) {
        facts = GetShaderTextureFacts(*texture);
    }
    context.properties.SetTexture(FastPropertyName(nameID), texture != nullptr ? &facts : nullptr, true);
}

int32_t DepthFormatForBits(int32_t bits) {
    return bits <= 0    ? RenderTexture::kDepthNone
           : bits <= 16 ? RenderTexture::kDepth16
                        : RenderTexture::kDepth24Stencil;
}

// Render-texture formats that hold depth.
bool IsDepthFormat(int32_t format) {
    return format == 1 || format == 3;
}

// One buffer's run: the targets it started on, what it changed, the shadow map it switched.
class Execution {
public:
    Execution(RenderingCommandBuffer& buffer, dynamic_array<RenderingCommandBuffer::TemporaryTexture>& temporaries,
              ShaderPassContext& context)
        : m_Buffer(buffer), m_Temporaries(temporaries), m_Context(context), m_Device(GetGfxDevice()) {
        m_ColorCount = m_Device.GetActiveRenderTargetCount();
        if (m_ColorCount < 1 || m_ColorCount > kMaxSupportedRenderTargets) {
            m_ColorCount = 1;
        }
        for (int32_t i = 0; i < m_ColorCount; ++i) {
            m_Colors[i] = m_Device.GetActiveRenderColorSurface(i);
        }
        m_Depth = m_Device.GetActiveRenderDepthSurface();
        m_Active = RenderTexture::GetActive(0);
    }

    void Run(const uint8_t* data, size_t size);
    void Finish();

private:
    struct Resolved {
        bool ok;
        Texture* texture;
    };
    Resolved ResolveRef(const TextureRef& ref, const char* context);
    void DrawRenderer(int32_t rendererID, int32_t materialID, int32_t subMesh, int32_t pass);
    void DrawWithMaterial(uint32_t kind, StreamReader& reader);
    void SetRenderTargets(StreamReader& reader);
    void Blit(StreamReader& reader);
    void AcquireTemporary(StreamReader& reader);
    void ReleaseTemporary(int32_t nameID);
    void ShadowmapSampling(const TextureRef& ref, int32_t mode);
    RenderTexture* FindTemporary(int32_t nameID) const {
        for (const RenderingCommandBuffer::TemporaryTexture& entry : m_Temporaries) {
            if (entry.nameID == nameID) {
                return entry.texture;
            }
        }
        return nullptr;
    }

    RenderingCommandBuffer& m_Buffer;
    dynamic_array<RenderingCommandBuffer::TemporaryTexture>& m_Temporaries;
    ShaderPassContext& m_Context;
    GfxDevice& m_Device;
    int32_t m_ColorCount = 1;
    RenderSurfaceBase* m_Colors[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_Depth = nullptr;
    RenderTexture* m_Active = nullptr;
    bool m_TargetsChanged = false;
    int32_t m_ShadowMap = 0; // instance ID of the switched shadow map
    int32_t m_ShadowMapFilterMode = 0;
};

Execution::Resolved Execution::ResolveRef(const TextureRef& ref, const char* context) {
    if (ref.builtinType >= 1 && ref.builtinType <= 14) {
        Camera* camera = GetCameraRegistry().GetCurrentCamera();
        RenderTexture* texture = camera != nullptr ? camera->GetRenderTarget(ref.builtinType) : nullptr;
        if (ref.builtinType <= 2) {
            return {true, texture};
        }
        if (texture == nullptr) {
            ReportOnce("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                       ref.builtinType, m_Buffer.GetName().c_str(), context);
            return {false, nullptr};
        }
        return {true, texture};
    }
    if (ref.temporaryName != -1) {
        RenderTexture* texture = FindTemporary(ref.temporaryName);
        if (texture == nullptr) {
            ReportOnce("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                       PropertyNameText(ref.temporaryName), m_Buffer.GetName().c_str(), context);
            return {false, nullptr};
        }
        return {true, texture};
    }
    return {true, Resolve<Texture>(ref.instanceID)};
}

void Execution::DrawRenderer(int32_t rendererID, int32_t materialID, int32_t subMesh, int32_t pass) {
    auto* renderer = Resolve<BaseRenderer>(rendererID);
    auto* material = Resolve<Direv::Material>(materialID);
    if (renderer == nullptr || material == nullptr || material->GetShader() == nullptr) {
        return;
    }
    if (renderer->IsTransformDirty()) {
        renderer->RefreshTransformAndBounds();
    }
    SetDeviceWorldMatrix(m_Device, renderer->GetWorldMatrix(), renderer->GetTransformType());
    const int32_t passCount = material->GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount)) {
        ReportOnce("RenderingCommandBuffer: invalid pass index %i in DrawRenderer", pass);
        return;
    }
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t end = pass == -1 ? passCount : pass + 1;
    for (int32_t i = first; i < end; ++i) {
        if (const ChannelAssigns* channels = material->SetPass(i, m_Context, ActiveSubShader(*material))) {
            renderer->DrawSubset(renderer->GetSubsetIndex(subMesh), *channels);
        }
    }
}

void Execution::DrawWithMaterial(uint32_t kind, StreamReader& reader) {
    const Matrix4x4f matrix = reader.ReadMatrix();
    int32_t meshID = 0;
    int32_t subMesh = 0;
    int32_t materialID;
    int32_t pass;
    int32_t topology = 0, count = 0, instances = 0, argumentsBuffer = 0, argumentsOffset = 0;
    if (kind == kRenderCommandDrawMesh) {
        meshID = reader.Read<int32_t>();
        materialID = reader.Read<int32_t>();
        subMesh = reader.Read<int16_t>();
        pass = reader.Read<int16_t>();
    } else {
        materialID = reader.Read<int32_t>();
        pass = reader.Read<int32_t>();
        topology = reader.Read<int32_t>();
        if (kind == kRenderCommandDrawProcedural) {
            count = reader.Read<int32_t>();
            instances = reader.Read<int32_t>();
        } else {
            argumentsBuffer = reader.Read<int32_t>();
            argumentsOffset = reader.Read<int32_t>();
        }
    }
    const int32_t blockSize = reader.Read<int32_t>();
    const uint8_t* block = reader.ReadBlock(blockSize);
    if (reader.Failed()) {
        return;
    }
    ShaderPropertySheet properties(kMemTempAlloc);
    if (block != nullptr) {
        properties.DeserializeView(block, size_t(blockSize));
    }
    auto* material = Resolve<Direv::Material>(materialID);
    Mesh* mesh = kind == kRenderCommandDrawMesh ? Resolve<Mesh>(meshID) : nullptr;
    if (material == nullptr || (kind == kRenderCommandDrawMesh && mesh == nullptr)) {
        return;
    }
    m_Device.SetWorldMatrix(matrix);
    const int32_t passCount = material->GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount)) {
        const char* name = kind == kRenderCommandDrawMesh         ? "DrawMesh"
                           : kind == kRenderCommandDrawProcedural ? "DrawProcedural"
                                                                  : "DrawProceduralIndirect";
        ReportOnce("RenderingCommandBuffer: invalid pass index %i in %s", pass, name);
        return;
    }
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t end = pass == -1 ? passCount : pass + 1;
    for (int32_t i = first; i < end; ++i) {
        const ChannelAssigns* channels = material->SetPass(i, m_Context, ActiveSubShader(*material));
        if (channels == nullptr) {
            continue;
        }
        if (properties.GetPropertyCount() != 0) {
            m_Device.SetShaderPropertiesCopied(properties);
        }
        if (kind == kRenderCommandDrawMesh) {
            if (auto draw = GetCameraRenderHooks().drawMesh) {
                draw(*channels, *mesh, subMesh);
            }
        } else if (kind == kRenderCommandDrawProcedural) {
            m_Device.DrawNullGeometry(topology, count, instances);
        } else {
            m_Device.DrawNullGeometryIndirect(topology, ComputeBufferID(argumentsBuffer), uint32_t(argumentsOffset));
        }
    }
}

void Execution::SetRenderTargets(StreamReader& reader) {
    const int32_t count = reader.Read<int32_t>();
    TextureRef colors[kMaxSupportedRenderTargets];
    for (TextureRef& ref : colors) {
        ref.instanceID = reader.Read<int32_t>();
    }
    for (TextureRef& ref : colors) {
        ref.builtinType = reader.Read<int32_t>();
    }
    for (TextureRef& ref : colors) {
        ref.temporaryName = reader.Read<int32_t>();
    }
    const TextureRef depthRef = reader.ReadTextureRef();
    const int32_t mip = reader.Read<int32_t>();
    const int32_t face = reader.Read<int32_t>();
    if (reader.Failed()) {
        return;
    }
    const int32_t used = count < 1 ? 1 : (count > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets : count);
    const bool renderTextures = GetGraphicsCaps().hasRenderToTexture;
    RenderSurfaceBase* surfaces[kMaxSupportedRenderTargets] = {};
    RenderTexture* firstTexture = nullptr;
    for (int32_t i = 0; i < used; ++i) {
        const Resolved resolved = ResolveRef(colors[i], "SetRenderTarget color buffer");
        if (!resolved.ok) {
            return;
        }
        auto* texture = dynamic_cast<RenderTexture*>(resolved.texture);
        if (renderTextures && texture != nullptr && texture->Create() && texture->GetColorSurface() != nullptr) {
            surfaces[i] = texture->GetColorSurface();
            if (i == 0) {
                firstTexture = texture;
            }
        } else {
            surfaces[i] = m_Device.GetBackBufferColorSurface();
        }
    }
    const Resolved depthResolved = ResolveRef(depthRef, "SetRenderTarget depth buffer");
    if (!depthResolved.ok) {
        return;
    }
    auto* depthTexture = dynamic_cast<RenderTexture*>(depthResolved.texture);
    RenderSurfaceBase* depth = m_Device.GetBackBufferDepthSurface();
    if (renderTextures && depthTexture != nullptr && depthTexture->Create() &&
        depthTexture->GetDepthSurface() != nullptr) {
        depth = depthTexture->GetDepthSurface();
    }
    RenderTexture::SetActiveTargets(used, surfaces, depth, firstTexture, mip, face, 0);
    m_TargetsChanged = true;
}

void Execution::Blit(StreamReader& reader) {
    const TextureRef sourceRef = reader.ReadTextureRef();
    const TextureRef destinationRef = reader.ReadTextureRef();
    const int32_t materialID = reader.Read<int32_t>();
    const int32_t pass = reader.Read<int16_t>();
    if (reader.Failed()) {
        return;
    }
    const Resolved source = ResolveRef(sourceRef, "Blit source");
    const Resolved destination = ResolveRef(destinationRef, "Blit destination");
    if (!source.ok || !destination.ok) {
        return;
    }
    auto* target = dynamic_cast<RenderTexture*>(destination.texture);
    if (auto* material = Resolve<Direv::Material>(materialID)) {
        Graphics::BlitMaterial(source.texture, target, material, pass, true, -1, Vector2f(1.0f, 1.0f),
                               Vector2f(0.0f, 0.0f));
    } else {
        Graphics::Blit(source.texture, target);
    }
    m_TargetsChanged = true;
}

void Execution::AcquireTemporary(StreamReader& reader) {
    const int32_t name = reader.Read<int32_t>();
    const int32_t width = reader.Read<int32_t>();
    const int32_t height = reader.Read<int32_t>();
    const int32_t format = reader.Read<int32_t>();
    const int32_t depthBits = reader.Read<int32_t>();
    const int32_t filterMode = reader.Read<int32_t>();
    const int32_t readWrite = reader.Read<int32_t>();
    const int32_t antiAliasing = reader.Read<int32_t>();
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (reader.Failed() || pool == nullptr) {
        return;
    }
    RenderTexture* texture =
        pool->GetTemporary(width, height, DepthFormatForBits(depthBits), format, 0, readWrite, antiAliasing);
    if (texture == nullptr) {
        return;
    }
    texture->SetFilterMode(filterMode);
    SetGlobalTexture(m_Context, name, texture);
    m_Temporaries.push_back({name, texture});
}

void Execution::ReleaseTemporary(int32_t nameID) {
    for (size_t i = 0; i < m_Temporaries.size(); ++i) {
        if (m_Temporaries[i].nameID != nameID) {
            continue;
        }
        if (TemporaryTexturePool* pool = GetTemporaryTexturePool()) {
            pool->ReleaseTemporary(m_Temporaries[i].texture);
        }
        m_Temporaries[i] = m_Temporaries.back();
        m_Temporaries.pop_back();
        return;
    }
}

void Execution::ShadowmapSampling(const TextureRef& ref, int32_t mode) {
    const Resolved resolved = ResolveRef(ref, "Shadowmap");
    auto* texture = dynamic_cast<RenderTexture*>(resolved.texture);
    if (!resolved.ok || texture == nullptr || !IsDepthFormat(texture->GetColorFormat())) {
        return;
    }
    if (texture->GetDepthCompareMode() != mode) {
        texture->SetDepthCompareMode(mode);
    }
    m_ShadowMap = texture->GetInstanceID();
    m_ShadowMapFilterMode = texture->GetSettings().m_FilterMode;
    if (mode == 1) {
        texture->SetFilterMode(0);
    }
}

void Execution::Run(const uint8_t* data, size_t size) {
    StreamReader reader(data, size);
    uint32_t previous = 16;
    for (;;) {
        reader.Align(4);
        if (reader.AtEnd() || reader.Position() + 4 > size) {
            return;
        }
        const uint32_t kind = reader.Read<uint32_t>();
        bool known = true;
        switch (kind) {
            case kRenderCommandDrawRenderer: {
                const int32_t renderer = reader.Read<int32_t>();
                const int32_t material = reader.Read<int32_t>();
                const int32_t subMesh = reader.Read<int16_t>();
                const int32_t pass = reader.Read<int16_t>();
                if (!reader.Failed()) {
                    DrawRenderer(renderer, material, subMesh, pass);
                }
                break;
            }
            case kRenderCommandDrawMesh:
            case kRenderCommandDrawProcedural:
            case kRenderCommandDrawProceduralIndirect:
                DrawWithMaterial(kind, reader);
                break;
            case kRenderCommandSetRenderTarget: {
                const TextureRef ref = reader.ReadTextureRef();
                const int32_t mip = reader.Read<int32_t>();
                const int32_t face = reader.Read<int32_t>();
                if (reader.Failed()) {
                    break;
                }
                const Resolved target = ResolveRef(ref, "SetRenderTarget");
                if (target.ok) {
                    RenderTexture::SetActive(dynamic_cast<RenderTexture*>(target.texture), mip, face);
                    m_TargetsChanged = true;
                }
                break;
            }
            case kRenderCommandSetRenderTargets:
                SetRenderTargets(reader);
                break;
            case kRenderCommandBlit:
                Blit(reader);
                break;
            case kRenderCommandClearTarget: {
                float color[4];
                for (float& channel : color) {
                    channel = reader.Read<float>();
                }
                const uint32_t flags = reader.Read<uint32_t>();
                const float depth = reader.Read<float>();
                const int32_t stencil = reader.Read<int32_t>();
                if (!reader.Failed()) {
                    m_Device.Clear(flags, color, depth, stencil);
                }
                break;
            }
            case kRenderCommandAcquireTemporaryTexture:
                AcquireTemporary(reader);
                break;
            case kRenderCommandReleaseTemporaryTexture: {
                const int32_t name = reader.Read<int32_t>();
                if (!reader.Failed()) {
                    ReleaseTemporary(name);
                }
                break;
            }
            case kRenderCommandSetGlobalFloat: {
                const int32_t name = reader.Read<int32_t>();
                const float value = reader.Read<float>();
                if (!reader.Failed()) {
                    m_Context.properties.SetFloat(FastPropertyName(name), 0, value);
                }
                break;
            }
            case kRenderCommandSetGlobalVector: {
                const int32_t name = reader.Read<int32_t>();
                Vector4f value;
                value.x = reader.Read<float>();
                value.y = reader.Read<float>();
                value.z = reader.Read<float>();
                value.w = reader.Read<float>();
                if (!reader.Failed()) {
                    m_Context.properties.SetVector(FastPropertyName(name), value, 0);
                }
                break;
            }
            case kRenderCommandSetGlobalMatrix: {
                const int32_t name = reader.Read<int32_t>();
                const Matrix4x4f value = reader.ReadMatrix();
                if (!reader.Failed()) {
                    m_Context.properties.SetMatrix(FastPropertyName(name), value.m_Data);
                }
                break;
            }
            case kRenderCommandSetGlobalTexture: {
                const int32_t name = reader.Read<int32_t>();
                const TextureRef ref = reader.ReadTextureRef();
                if (reader.Failed()) {
                    break;
                }
                const Resolved texture = ResolveRef(ref, "SetGlobalTexture");
                if (texture.ok) {
                    SetGlobalTexture(m_Context, name, texture.texture);
                }
                break;
            }
            case kRenderCommandShadowmapSampling: {
                const TextureRef ref = reader.ReadTextureRef();
                const int32_t mode = reader.Read<int32_t>();
                if (!reader.Failed()) {
                    ShadowmapSampling(ref, mode);
                }
                break;
            }
            case kRenderCommandPluginEvent: {
                reader.Align(8);
                const uint64_t callback = reader.Read<uint64_t>();
                const int32_t eventID = reader.Read<int32_t>();
                if (!reader.Failed() && callback != 0) {
                    m_Device.InvokePluginCallback(reinterpret_cast<RenderingCommandBuffer::PluginCallback>(callback),
                                                  eventID);
                }
                break;
            }
            default:
                known = false;
                break;
        }
        // A record that runs past the stream's end ends the buffer as an unknown kind does.
        if (!known || reader.Failed()) {
            ReportOnce("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", int32_t(kind),
                       int32_t(previous), m_Buffer.GetName().c_str());
            return;
        }
        previous = kind;
    }
}

void Execution::Finish() {
    if (auto* shadowMap = Resolve<RenderTexture>(m_ShadowMap)) {
        if (shadowMap->GetDepthCompareMode() != 0) {
            shadowMap->SetDepthCompareMode(0);
        }
        shadowMap->SetFilterMode(m_ShadowMapFilterMode);
    }
    if (m_TargetsChanged) {
        RenderTexture::SetActiveTargets(m_ColorCount, m_Colors, m_Depth, m_Active, 0, -1, 0);
    }
}

} // namespace

RenderingCommandBuffer::RenderingCommandBuffer(MemoryLabel label) : ThreadSharedObject(label) {}

RenderingCommandBuffer::~RenderingCommandBuffer() = default;

RenderingCommandBuffer* RenderingCommandBuffer::Copy() const {
    auto* copy = NewShared<RenderingCommandBuffer>(GetLabel());
    copy->m_Commands = m_Commands;
    copy->m_TemporaryTextures = m_TemporaryTextures;
    copy->m_Name = m_Name;
    return copy;
}

void RenderingCommandBuffer::Execute(ShaderPassContext& context) {
    if (m_Commands.empty()) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMatrixSnapshot matrices(device);
    const bool inside = context.insideCommandBuffer;
    context.insideCommandBuffer = true;
    Execution execution(*this, m_TemporaryTextures, context);
    execution.Run(m_Commands.data(), m_Commands.size());
    execution.Finish();
    context.insideCommandBuffer = inside;
}

void RenderingCommandBuffer::ReleaseTemporaries() {
    if (TemporaryTexturePool* pool = GetTemporaryTexturePool()) {
        for (const TemporaryTexture& entry : m_TemporaryTextures) {
            pool->ReleaseTemporary(entry.texture);
        }
    }
    m_TemporaryTextures.clear();
    m_TemporaryTextures.shrink_to_fit();
}

// ---- Recording

template <class T>
void RenderingCommandBuffer::Put(const T& value) {
    const size_t at = m_Commands.size();
    m_Commands.resize_uninitialized(at + sizeof(T));
    std::memcpy(m_Commands.data() + at, &value, sizeof(T));
}

void RenderingCommandBuffer::AlignTo(size_t alignment) {
    const size_t padded = RoundUp(m_Commands.size(), alignment);
    m_Commands.resize_initialized(padded, 0);
}

void RenderingCommandBuffer::PutTextureRef(const TextureRef& ref) {
    Put(ref.instanceID);
    Put(ref.builtinType);
    Put(ref.temporaryName);
}

void RenderingCommandBuffer::PutPropertyBlock(const ShaderPropertySheet* properties) {
    const size_t size =
        properties != nullptr && properties->GetPropertyCount() != 0 ? properties->GetSerializedSize() : 0;
    Put(int32_t(size));
    AlignTo(4);
    if (size != 0) {
        const size_t at = m_Commands.size();
        m_Commands.resize_initialized(at + RoundUp(size, 4), 0);
        properties->SerializeTo(m_Commands.data() + at);
    }
}

void RenderingCommandBuffer::AddDrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandDrawRenderer));
    Put(renderer);
    Put(material);
    Put(subMesh);
    Put(pass);
}

void RenderingCommandBuffer::AddDrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subMesh,
                                         int16_t pass, const ShaderPropertySheet* properties) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandDrawMesh));
    Put(matrix.m_Data);
    Put(mesh);
    Put(material);
    Put(subMesh);
    Put(pass);
    PutPropertyBlock(properties);
}

void RenderingCommandBuffer::AddDrawProcedural(const Matrix4x4f& matrix, int32_t material, int32_t pass,
                                               int32_t topology, int32_t vertexCount, int32_t instanceCount,
                                               const ShaderPropertySheet* properties) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandDrawProcedural));
    Put(matrix.m_Data);
    Put(material);
    Put(pass);
    Put(topology);
    Put(vertexCount);
    Put(instanceCount);
    PutPropertyBlock(properties);
}

void RenderingCommandBuffer::AddDrawProceduralIndirect(const Matrix4x4f& matrix, int32_t material, int32_t pass,
                                                       int32_t topology, int32_t argumentsBuffer,
                                                       int32_t argumentsOffset, const ShaderPropertySheet* properties) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandDrawProceduralIndirect));
    Put(matrix.m_Data);
    Put(material);
    Put(pass);
    Put(topology);
    Put(argumentsBuffer);
    Put(argumentsOffset);
    PutPropertyBlock(properties);
}

void RenderingCommandBuffer::AddSetRenderTarget(const TextureRef& target, int32_t mipLevel, int32_t face) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandSetRenderTarget));
    PutTextureRef(target);
    Put(mipLevel);
    Put(face);
}

void RenderingCommandBuffer::AddSetRenderTargets(int32_t count, const TextureRef* colors, const TextureRef& depth,
                                                 int32_t mipLevel, int32_t face) {
    VESPRIN_ASSERT(count >= 0 && count <= kMaxSupportedRenderTargets, "at most 8 colour targets (%d)", count);
    const int32_t used = count < 0 ? 0 : (count > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets : count);
    TextureRef padded[kMaxSupportedRenderTargets];
    for (int32_t i = 0; i < used; ++i) {
        padded[i] = colors[i];
    }
    AlignTo(4);
    Put(uint32_t(kRenderCommandSetRenderTargets));
    Put(used);
    for (const TextureRef& ref : padded) {
        Put(ref.instanceID);
    }
    for (const TextureRef& ref : padded) {
        Put(ref.builtinType);
    }
    for (const TextureRef& ref : padded) {
        Put(ref.temporaryName);
    }
    PutTextureRef(depth);
    Put(mipLevel);
    Put(face);
}

void RenderingCommandBuffer::AddBlit(const TextureRef& source, const TextureRef& destination, int32_t material,
                                     int16_t pass) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandBlit));
    PutTextureRef(source);
    PutTextureRef(destination);
    Put(material);
    Put(pass);
}

void RenderingCommandBuffer::AddClearTarget(const Vector4f& color, uint32_t clearFlags, float depth, int32_t stencil) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandClearTarget));
    Put(color.x);
    Put(color.y);
    Put(color.z);
    Put(color.w);
    Put(clearFlags);
    Put(depth);
    Put(stencil);
}

void RenderingCommandBuffer::AddAcquireTemporaryTexture(int32_t name, int32_t width, int32_t height, int32_t format,
                                                        int32_t depthBits, int32_t filterMode, int32_t readWrite,
                                                        int32_t antiAliasing) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandAcquireTemporaryTexture));
    for (int32_t value : {name, width, height, format, depthBits, filterMode, readWrite, antiAliasing}) {
        Put(value);
    }
}

void RenderingCommandBuffer::AddReleaseTemporaryTexture(int32_t name) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandReleaseTemporaryTexture));
    Put(name);
}

void RenderingCommandBuffer::AddSetGlobalFloat(int32_t name, float value) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandSetGlobalFloat));
    Put(name);
    Put(value);
}

void RenderingCommandBuffer::AddSetGlobalVector(int32_t name, const Vector4f& value) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandSetGlobalVector));
    Put(name);
    Put(value.x);
    Put(value.y);
    Put(value.z);
    Put(value.w);
}

void RenderingCommandBuffer::AddSetGlobalMatrix(int32_t name, const Matrix4x4f& value) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandSetGlobalMatrix));
    Put(name);
    Put(value.m_Data);
}

void RenderingCommandBuffer::AddSetGlobalTexture(int32_t name, const TextureRef& texture) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandSetGlobalTexture));
    Put(name);
    PutTextureRef(texture);
}

void RenderingCommandBuffer::AddShadowmapSampling(const TextureRef& shadowMap, int32_t mode) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandShadowmapSampling));
    PutTextureRef(shadowMap);
    Put(mode);
}

void RenderingCommandBuffer::AddPluginEvent(PluginCallback callback, int32_t eventID) {
    AlignTo(4);
    Put(uint32_t(kRenderCommandPluginEvent));
    AlignTo(8);
    Put(uint64_t(reinterpret_cast<uintptr_t>(callback)));
    Put(eventID);
}

void RenderingCommandBuffer::AddRaw(uint32_t kind, const int32_t* words, size_t count) {
    AlignTo(4);
    Put(kind);
    for (size_t i = 0; i < count; ++i) {
        Put(words[i]);
    }
}

// ---- Lists

CommandBufferLists::CommandBufferLists(int32_t eventCount) : m_EventCount(eventCount) {
    VESPRIN_ASSERT(eventCount > 0 && eventCount <= kCameraEventCount, "command buffer lists of %d events", eventCount);
    if (m_EventCount < 0 || m_EventCount > kCameraEventCount) {
        m_EventCount = kCameraEventCount;
    }
}

bool CommandBufferLists::IsValidEvent(int32_t event) const {
    VESPRIN_ASSERT(event >= 0 && event < m_EventCount, "command buffer event %d out of range 0-%d", event,
                   m_EventCount - 1);
    return event >= 0 && event < m_EventCount;
}

void CommandBufferLists::Add(int32_t event, RenderingCommandBuffer* buffer) {
    if (buffer == nullptr) {
        ReportError("A null command buffer was passed to Camera.AddCommandBuffer");
        return;
    }
    if (!IsValidEvent(event)) {
        return;
    }
    buffer->AddRef();
    m_Lists[event].push_back(buffer);
}

void CommandBufferLists::Remove(int32_t event, RenderingCommandBuffer* buffer) {
    if (!IsValidEvent(event)) {
        return;
    }
    dynamic_array<RenderingCommandBuffer*>& list = m_Lists[event];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == buffer) {
            ThreadSharedObject::Release(buffer);
        } else {
            list[kept++] = list[i];
        }
    }
    list.resize_uninitialized(kept);
}

void CommandBufferLists::RemoveForEvent(int32_t event) {
    if (!IsValidEvent(event)) {
        return;
    }
    const dynamic_array<RenderingCommandBuffer*> list(m_Lists[event]);
    m_Lists[event].clear();
    m_Lists[event].shrink_to_fit();
    for (RenderingCommandBuffer* buffer : list) {
        ThreadSharedObject::Release(buffer);
    }
}

void CommandBufferLists::RemoveAll() {
    for (int32_t event = 0; event < m_EventCount; ++event) {
        RemoveForEvent(event);
    }
}

const dynamic_array<RenderingCommandBuffer*>& CommandBufferLists::Get(int32_t event) const {
    static const dynamic_array<RenderingCommandBuffer*> kEmpty;
    return IsValidEvent(event) ? m_Lists[event] : kEmpty;
}

size_t CommandBufferLists::Count() const {
    size_t count = 0;
    for (int32_t event = 0; event < m_EventCount; ++event) {
        count += m_Lists[event].size();
    }
    return count;
}

void CommandBufferLists::ReleaseTemporaries() {
    for (int32_t event = 0; event < m_EventCount; ++event) {
        for (RenderingCommandBuffer* buffer : m_Lists[event]) {
            buffer->ReleaseTemporaries();
        }
    }
}
