#pragma once

// Recorded rendering commands run at fixed points of a camera's render (camera events) or of a light's
// shadow rendering (light events). The stream is a run of records, each at a multiple of 4: a uint32
// kind, then its 32-bit payload fields (int16 and 64-bit ones where the kind says), object references
// as instance identifiers resolved when the record runs. Main thread; the reference count is atomic.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>

class RenderTexture;
class ShaderPropertySheet;
struct ShaderPassContext;

enum RenderCommandKind : uint32_t {
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandSetRenderTarget = 4,
    kRenderCommandSetRenderTargets = 5,
    kRenderCommandBlit = 6,
    kRenderCommandClearTarget = 7,
    kRenderCommandAcquireTemporaryTexture = 8,
    kRenderCommandReleaseTemporaryTexture = 9,
    kRenderCommandSetGlobalFloat = 10,
    kRenderCommandSetGlobalVector = 11,
    kRenderCommandSetGlobalMatrix = 12,
    kRenderCommandSetGlobalTexture = 13,
    kRenderCommandShadowmapSampling = 14,
    kRenderCommandPluginEvent = 15,
};

constexpr int32_t kCameraEventCount = 23;
constexpr int32_t kLightEventCount = 4;

// A texture named by a record: an object, a built-in target of the current camera (types 1-14), or the
// temporary texture of a property name (-1: none).
struct TextureRef {
    int32_t instanceID = 0;
    int32_t builtinType = 0;
    int32_t temporaryName = -1;
};

class RenderingCommandBuffer : public ThreadSharedObject {
public:
    struct TemporaryTexture {
        int32_t nameID;
        RenderTexture* texture;
    };
    using PluginCallback = void (*)(int32_t eventID);

    explicit RenderingCommandBuffer(MemoryLabel label);
    ~RenderingCommandBuffer() override;

    // A new buffer (one reference) with this one's stream, temporaries and name.
    RenderingCommandBuffer* Copy() const;

    // Runs every record against the device and the pass context; an unknown or cut-short record ends it.
    void Execute(ShaderPassContext& context);
    // Gives the temporaries the buffer acquired back to the pool.
    void ReleaseTemporaries();

    const dynamic_array<uint8_t>& GetCommands() const { return m_Commands; }
    dynamic_array<uint8_t>& GetCommandsForEditing() { return m_Commands; }
    const dynamic_array<TemporaryTexture>& GetTemporaryTextures() const { return m_TemporaryTextures; }
    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    void Clear() { m_Commands.clear(); }

    // --- Recording: each appends one record in the stream format.
    void AddDrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass);
    // `properties` (may be null) is stored as the record's property block.
    void AddDrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                     const ShaderPropertySheet* properties);
    void AddDrawProcedural(const Matrix4x4f& matrix, int32_t material, int32_t pass, int32_t topology,
                           int32_t vertexCount, int32_t instanceCount, const ShaderPropertySheet* properties);
    void AddDrawProceduralIndirect(const Matrix4x4f& matrix, int32_t material, int32_t pass, int32_t topology,
                                   int32_t argumentsBuffer, int32_t argumentsOffset,
                                   const ShaderPropertySheet* properties);
    void AddSetRenderTarget(const TextureRef& target, int32_t mipLevel, int32_t face);
    // At most 8 colour targets.
    void AddSetRenderTargets(int32_t count, const TextureRef* colors, const TextureRef& depth, int32_t mipLevel,
                             int32_t face);
    // material 0 copies.
    void AddBlit(const TextureRef& source, const TextureRef& destination, int32_t material, int16_t pass);
    void AddClearTarget(const Vector4f& color, uint32_t clearFlags, float depth, int32_t stencil);
    void AddAcquireTemporaryTexture(int32_t name, int32_t width, int32_t height, int32_t format, int32_t depthBits,
                                    int32_t filterMode, int32_t readWrite, int32_t antiAliasing);
    void AddReleaseTemporaryTexture(int32_t name);
    void AddSetGlobalFloat(int32_t name, float value);
    void AddSetGlobalVector(int32_t name, const Vector4f& value);
    void AddSetGlobalMatrix(int32_t name, const Matrix4x4f& value);
    void AddSetGlobalTexture(int32_t name, const TextureRef& texture);
    void AddShadowmapSampling(const TextureRef& shadowMap, int32_t mode);
    void AddPluginEvent(PluginCallback callback, int32_t eventID);
    // A bare kind with raw payload words (tests of damaged streams).
    void AddRaw(uint32_t kind, const int32_t* words, size_t count);

private:
    template <class T>
    void Put(const T& value);
    void AlignTo(size_t alignment);
    void PutTextureRef(const TextureRef& ref);
    void PutPropertyBlock(const ShaderPropertySheet* properties);

    dynamic_array<uint8_t> m_Commands{kMemRenderer};
    dynamic_array<TemporaryTexture> m_TemporaryTextures{kMemRenderer};
    EngineString m_Name;
};

// One list of buffers per event (23 for a camera, 4 for a light); a list holds one reference on each
// buffer it contains, once per occurrence.
class CommandBufferLists {
public:
    explicit CommandBufferLists(int32_t eventCount);
    ~CommandBufferLists() { RemoveAll(); }
    CommandBufferLists(const CommandBufferLists&) = delete;
    CommandBufferLists& operator=(const CommandBufferLists&) = delete;

    // Refuses null with "A null command buffer was passed to Camera.AddCommandBuffer".
    void Add(int32_t event, RenderingCommandBuffer* buffer);
    // Every occurrence, dropping a reference for each.
    void Remove(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveForEvent(int32_t event);
    void RemoveAll();
    const dynamic_array<RenderingCommandBuffer*>& Get(int32_t event) const;
    size_t Count() const;
    int32_t GetEventCount() const { return m_EventCount; }
    // Returns every buffer's temporaries to the pool (the end of the camera's render).
    void ReleaseTemporaries();

private:
    bool IsValidEvent(int32_t event) const;

    int32_t m_EventCount;
    dynamic_array<RenderingCommandBuffer*> m_Lists[kCameraEventCount];
};
