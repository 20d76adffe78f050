#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The small records the graphics device's operations pass around.

// Shared by all draw paths.
enum GfxPrimitiveType : int32_t {
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn from n vertices or indices; quads count n / 4 (from vertices).
inline uint32_t GetPrimitiveCount(uint32_t n, int32_t topology) {
    switch (topology) {
        case kPrimitiveTriangles:
            return n / 3;
        case kPrimitiveTriangleStrip:
            return n >= 2 ? n - 2 : 0;
        case kPrimitiveQuads:
            return n / 4;
        case kPrimitiveLines:
            return n / 2;
        case kPrimitiveLineStrip:
            return n >= 1 ? n - 1 : 0;
        case kPrimitivePoints:
            return n;
        default:
            return 0;
    }
}

// Program stages: vertex, fragment, hull, domain, geometry.
enum ShaderStage : int32_t {
    kShaderStageVertex = 0,
    kShaderStageFragment = 1,
    kShaderStageHull = 2,
    kShaderStageDomain = 3,
    kShaderStageGeometry = 4,
    kShaderStageCount = 5,
};

enum ImmediateShape : int32_t {
    kImmediateShapeCube = 0,
    kImmediateShapeSphere = 1,
};

enum ClearFlags : uint32_t {
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

struct RectInt {
    int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const RectInt& a, const RectInt& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// Converts a rectangle between bottom-left and top-left origins inside a target of height
// targetHeight, clamped to the target.
void FlipRectVertically(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t targetHeight);

// State descriptions; the device answers one cached state object per distinct description, so they
// compare byte-wise and are zero-filled before use.
struct GfxBlendState {
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0; // One, Zero
    uint8_t blendOp = 0, blendOpAlpha = 0;
    uint8_t renderTargetWriteMask = 15;
    uint8_t alphaToMask = 0;
};
struct GfxDepthState {
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4; // LessEqual
};
struct GfxStencilState {
    uint8_t stencilEnable = 0;
    uint8_t readMask = 255, writeMask = 255;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};
struct GfxRasterState {
    int32_t cullMode = 2; // 0 off, 1 front, 2 back
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

template <class T>
inline bool GfxStateLess(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) < 0;
}

// The cached, immutable state objects; devices may keep more behind them.
struct DeviceBlendState {
    GfxBlendState sourceState;
};
struct DeviceDepthState {
    GfxDepthState sourceState;
};
struct DeviceStencilState {
    GfxStencilState sourceState;
};
struct DeviceRasterState {
    GfxRasterState sourceState;
};

// Intrusive ring link: an element is in at most one list; an unlinked element has null links. A list
// head is an element whose links point at itself when the list is empty.
class ListElement {
public:
    ListElement() = default;
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Next != nullptr; }
    void MakeEmptyHead() { m_Prev = m_Next = this; }
    // Links this element right after head (unlinking it first).
    void InsertAfter(ListElement& head) {
        RemoveFromList();
        m_Next = head.m_Next;
        m_Prev = &head;
        head.m_Next->m_Prev = this;
        head.m_Next = this;
    }
    void RemoveFromList() {
        if (m_Next != nullptr) {
            m_Prev->m_Next = m_Next;
            m_Next->m_Prev = m_Prev;
            m_Prev = m_Next = nullptr;
        }
    }
    ListElement* GetNext() const { return m_Next; }
    ListElement* GetPrev() const { return m_Prev; }

private:
    ListElement* m_Prev = nullptr;
    ListElement* m_Next = nullptr;
};

enum GfxBufferKind : int32_t {
    kGfxBufferIndex = 0,
    kGfxBufferVertex = 1,
};

// A device buffer; the device keeps one list per kind.
class GfxBuffer : public ListElement {
public:
    explicit GfxBuffer(int32_t kind) : m_Kind(kind) {}
    virtual ~GfxBuffer() = default;
    int32_t GetKind() const { return m_Kind; }
    size_t GetBufferSize() const { return m_Size; }
    void SetBufferSize(size_t size) { m_Size = size; }
    // The buffer that geometry jobs fill on frames that use the second set; null for none.
    GfxBuffer* secondInstance = nullptr;

    // Holders of the buffer (records of a mesh's device copy share buffers between copies); starts at one
    // for its creator. The last holder deletes it.
    void AddHolder() { m_Holders.fetch_add(1, std::memory_order_relaxed); }
    // True when the caller was the last holder.
    bool DropHolder() { return m_Holders.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int32_t GetHolderCount() const { return m_Holders.load(std::memory_order_acquire); }

private:
    int32_t m_Kind;
    size_t m_Size = 0;
    std::atomic<int32_t> m_Holders{1};
};

class IndexBuffer : public GfxBuffer {
public:
    IndexBuffer() : GfxBuffer(kGfxBufferIndex) {}
};

class VertexBuffer : public GfxBuffer {
public:
    VertexBuffer() : GfxBuffer(kGfxBufferVertex) {}
};

// Where each vertex channel sits: stream, byte offset, format and component count (0: absent).
struct VertexChannelsLayout {
    struct Channel {
        uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    };
    Channel channels[kShaderChannelCount];

    friend bool operator<(const VertexChannelsLayout& a, const VertexChannelsLayout& b) {
        return std::memcmp(&a, &b, sizeof(VertexChannelsLayout)) < 0;
    }
    friend bool operator==(const VertexChannelsLayout& a, const VertexChannelsLayout& b) {
        return std::memcmp(&a, &b, sizeof(VertexChannelsLayout)) == 0;
    }
};
static_assert(sizeof(VertexChannelsLayout) == 4 * kShaderChannelCount);

// A back end's vertex-input description made for one layout.
class VertexDeclaration {
public:
    explicit VertexDeclaration(const VertexChannelsLayout& layout) : layout(layout) {}
    virtual ~VertexDeclaration() = default;
    VertexChannelsLayout layout;
};

struct VertexStreamSource {
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

struct DrawBuffersRange {
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 1;
};

// One texture binding of a program stage; the layout of a texture record of prepared values.
struct GfxTextureBinding {
    int32_t unit;
    int32_t sampler;
    uint32_t textureID;
};
static_assert(sizeof(GfxTextureBinding) == 12);

// The common head of a render surface; back ends append their own fields.
struct RenderSurfaceBase {
    uint32_t textureID;
    int32_t width;
    int32_t height;
    int32_t volumeDepth;
    int32_t samples;
    uint32_t flags; // kSurfaceCreateFailed when the API could not make it
    int32_t dim;
    uint8_t colorSurface;
    uint8_t backBuffer;
    // Pending actions for the next binding: load 2 after DiscardContents (the contents are not needed);
    // both go back to 0 when the surface is bound.
    uint8_t loadAction;
    uint8_t storeAction;
};
enum : uint32_t { kSurfaceCreateFailed = 0x40 };

constexpr int32_t kMaxSupportedRenderTargets = 8;

struct RenderTargetSetup {
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 1;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};
    uint8_t colorStoreAction[kMaxSupportedRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// What a caller keeps of a chunk of the device's streaming vertex and index buffer between taking,
// writing and drawing it.
struct DynamicVBOChunkHandle {
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    int32_t id = -1;   // -1: no chunk
    int32_t frame = 0; // the frame the chunk was taken in; the top bit set: it never expires
};
using DynamicVBOChunk = DynamicVBOChunkHandle;

// What the buffer keeps of a chunk, by its identifier.
struct DynamicVBOChunkInfo {
    uint8_t indexed = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1; // -1 until set
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexOffset = 0; // bytes into the buffers
    uint32_t indexOffset = 0;
};

// A draw range of a chunk, given by its caller; offsets are bytes from the chunk's start.
struct DynamicVBOSubMesh {
    int32_t stride = 0;
    uint32_t firstVertexByte = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
};

// A chunk's range as the device draws it.
using DynamicVBODrawRange = DrawBuffersRange;

// The device's streaming store for geometry built on the CPU every frame: a chunk of a stride, vertex
// count, index count and topology is asked for, written, released with what was written, then drawn
// any number of times in the same frame. Chunk identifiers come from a process-wide per-frame counter
// (atomic, so jobs may take chunks); the buffer itself is used on the rendering thread only.
class DynamicVBO {
public:
    DynamicVBO();
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // A handle that is not valid gets a fresh one; false (null pointers) when the memory cannot be had.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                          DynamicVBOChunk* handle);
    virtual void ReleaseChunk(DynamicVBOChunk& handle, uint32_t verticesWritten, uint32_t indicesWritten);
    // subMeshes null: the whole chunk as one range of its topology.
    virtual void DrawChunk(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const DynamicVBOSubMesh* subMeshes, int32_t count);
    // The frame's parity (bit 0 of the number) picks the chunk records that are forgotten.
    virtual void OnNewFrame(uint16_t frameNumber);
    // Null when the buffer keeps no records or (create false) has none for the handle.
    virtual DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunk& handle, bool create);
    // The storage operations of a concrete buffer; here they give nothing.
    virtual void* AllocateVertices(uint32_t bytes, DynamicVBOChunk& handle);
    virtual uint16_t* AllocateIndices(uint32_t bytes, DynamicVBOChunk& handle);
    // The ranges are the caller's own, built for this draw; a buffer may rewrite them.
    virtual void DrawRanges(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                            VertexDeclaration* declaration, DynamicVBODrawRange* ranges, int32_t count,
                            uint32_t stride);
    virtual void FinishChunk(const DynamicVBOChunk& handle, uint32_t vertexCount, uint32_t indexCount);

    DynamicVBOChunk NewChunkHandle();
    // A kept handle may be drawn again while this holds (until its frame is over).
    bool IsHandleValid(const DynamicVBOChunk& handle) const;
    static bool IsValidChunk(const DynamicVBOChunk& chunk) { return chunk.id != -1; }
    bool IsChunkOpen() const { return m_ChunkOpen; }
    bool IsThreaded() const { return m_Threaded; }

    // Process-wide: once per frame (the player loop, and frames drawn outside it). Starts the frame's
    // identifiers at 0 and answers the new frame number.
    static uint32_t AdvanceFrame();
    static uint32_t GetFrameNumber();

protected:
    static constexpr int32_t kNeverExpires = int32_t(0x80000000u);

    dynamic_array<uint16_t> m_QuadIndices{kMemDynamicGeometry}; // staged indices of a quad chunk
    bool m_ChunkOpen = false;
    bool m_Threaded = false;
};

// A record of geometry produced by a job: which buffers or counts it wants, and where it writes.
struct GeometryJobInstruction {
    uint32_t fence = 0; // from GfxDevice::CreateGeometryJobFence
    VertexBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexBytes = 0;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexBytes = 0;
    // For dynamic geometry: the vertex stride and the counts wanted.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // Filled by the device before the job runs (null when nothing could be had).
    void* mappedVertexData = nullptr;
    void* mappedIndexData = nullptr;
    void* userData = nullptr;
};

// A mesh's vertices as dynamic batching reads them: interleaved, one stream.
struct BatchVertexSource {
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    int32_t normalOffset = -1;  // -1: no normals
    int32_t tangentOffset = -1; // -1: no tangents
    // The further selected channels, copied as one block.
    int32_t extraOffset = 0;
    uint32_t extraBytes = 0;
};

class GPUSkinPoseBuffer {
public:
    // The bone count of the last update, as the back end rounded it.
    virtual int32_t GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};

// A sub-program record the shader loader makes; the device frees it.
class SubProgramRecord {
public:
    virtual ~SubProgramRecord() = default;
};

using ComputeBufferID = uint32_t;
using ComputeProgramHandle = void*;
