#pragma once

#include "Platform/Metal/MetalObject.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// A small Metal-shaped interface and its one implementation, the CPU form: buffers and textures live
// in memory, a pass applies its clear load actions and its multisample resolves, blits copy and make
// mip maps, and every call is recorded with its arguments. Draws are recorded, not rasterised.
namespace mtl {

// Pixel formats, by the framework's numbers.
enum PixelFormat : uint64_t {
    kPixelFormatInvalid = 0,
    kPixelFormatA8Unorm = 1,
    kPixelFormatR8Unorm = 10,
    kPixelFormatR8Unorm_sRGB = 11,
    kPixelFormatR16Unorm = 20,
    kPixelFormatR16Float = 25,
    kPixelFormatB5G6R5Unorm = 40,
    kPixelFormatA1BGR5Unorm = 41,
    kPixelFormatABGR4Unorm = 42,
    kPixelFormatR32Uint = 53,
    kPixelFormatR32Float = 55,
    kPixelFormatRG16Float = 65,
    kPixelFormatRGBA8Unorm = 70,
    kPixelFormatRGBA8Unorm_sRGB = 71,
    kPixelFormatBGRA8Unorm = 80,
    kPixelFormatBGRA8Unorm_sRGB = 81,
    kPixelFormatRGB10A2Unorm = 90,
    kPixelFormatRG11B10Float = 92,
    kPixelFormatRG32Uint = 103,
    kPixelFormatRG32Float = 105,
    kPixelFormatRGBA16Float = 115,
    kPixelFormatRGBA32Uint = 123,
    kPixelFormatRGBA32Float = 125,
    kPixelFormatPVRTC_RGB_2BPP = 160,
    kPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    kPixelFormatPVRTC_RGB_4BPP = 162,
    kPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    kPixelFormatPVRTC_RGBA_2BPP = 164,
    kPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    kPixelFormatPVRTC_RGBA_4BPP = 166,
    kPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    kPixelFormatEAC_R11Unorm = 170,
    kPixelFormatEAC_R11Snorm = 172,
    kPixelFormatEAC_RG11Unorm = 174,
    kPixelFormatEAC_RG11Snorm = 176,
    kPixelFormatEAC_RGBA8 = 178,
    kPixelFormatEAC_RGBA8_sRGB = 179,
    kPixelFormatETC2_RGB8 = 180,
    kPixelFormatETC2_RGB8_sRGB = 181,
    kPixelFormatETC2_RGB8A1 = 182,
    kPixelFormatETC2_RGB8A1_sRGB = 183,
    kPixelFormatASTC_4x4_sRGB = 186,
    kPixelFormatASTC_5x5_sRGB = 188,
    kPixelFormatASTC_6x6_sRGB = 190,
    kPixelFormatASTC_8x8_sRGB = 194,
    kPixelFormatASTC_10x10_sRGB = 198,
    kPixelFormatASTC_12x12_sRGB = 200,
    kPixelFormatASTC_4x4_LDR = 204,
    kPixelFormatASTC_5x5_LDR = 206,
    kPixelFormatASTC_6x6_LDR = 208,
    kPixelFormatASTC_8x8_LDR = 212,
    kPixelFormatASTC_10x10_LDR = 216,
    kPixelFormatASTC_12x12_LDR = 218,
    kPixelFormatDepth32Float = 252,
    kPixelFormatStencil8 = 253,
};

// Storage of one format: a block of blockWidth x blockHeight pixels takes bytesPerBlock bytes (1 x 1
// for uncompressed formats). Zero bytes for the invalid format and for formats the layer does not know.
struct PixelFormatInfo {
    uint32_t blockWidth = 1, blockHeight = 1, bytesPerBlock = 0;
    // At least this many blocks per row and per column (PVRTC needs two).
    uint32_t minBlocks = 1;
};
PixelFormatInfo GetPixelFormatInfo(PixelFormat format);
// Tight bytes of one row and of one image of a level of that size.
size_t BytesPerRow(PixelFormat format, uint32_t width);
size_t BytesPerImage(PixelFormat format, uint32_t width, uint32_t height);

enum LoadAction : uint32_t { kLoadActionDontCare = 0, kLoadActionLoad = 1, kLoadActionClear = 2 };
enum StoreAction : uint32_t {
    kStoreActionDontCare = 0,
    kStoreActionStore = 1,
    kStoreActionMultisampleResolve = 2,
    kStoreActionStoreAndMultisampleResolve = 3,
};
enum CompareFunction : uint32_t {
    kCompareFunctionNever = 0,
    kCompareFunctionLess = 1,
    kCompareFunctionEqual = 2,
    kCompareFunctionLessEqual = 3,
    kCompareFunctionGreater = 4,
    kCompareFunctionNotEqual = 5,
    kCompareFunctionGreaterEqual = 6,
    kCompareFunctionAlways = 7,
};
enum StencilOperation : uint32_t {
    kStencilOperationKeep = 0,
    kStencilOperationZero = 1,
    kStencilOperationReplace = 2,
    kStencilOperationIncrementClamp = 3,
    kStencilOperationDecrementClamp = 4,
    kStencilOperationInvert = 5,
    kStencilOperationIncrementWrap = 6,
    kStencilOperationDecrementWrap = 7,
};
enum BlendFactor : uint32_t {
    kBlendFactorZero = 0,
    kBlendFactorOne = 1,
    kBlendFactorSourceColor = 2,
    kBlendFactorOneMinusSourceColor = 3,
    kBlendFactorSourceAlpha = 4,
    kBlendFactorOneMinusSourceAlpha = 5,
    kBlendFactorDestinationColor = 6,
    kBlendFactorOneMinusDestinationColor = 7,
    kBlendFactorDestinationAlpha = 8,
    kBlendFactorOneMinusDestinationAlpha = 9,
    kBlendFactorSourceAlphaSaturated = 10,
};
enum BlendOperation : uint32_t {
    kBlendOperationAdd = 0,
    kBlendOperationSubtract = 1,
    kBlendOperationReverseSubtract = 2,
    kBlendOperationMin = 3,
    kBlendOperationMax = 4,
};
enum ColorWriteMask : uint32_t {
    kColorWriteMaskNone = 0,
    kColorWriteMaskAlpha = 1,
    kColorWriteMaskBlue = 2,
    kColorWriteMaskGreen = 4,
    kColorWriteMaskRed = 8,
    kColorWriteMaskAll = 15,
};
enum CullMode : uint32_t { kCullModeNone = 0, kCullModeFront = 1, kCullModeBack = 2 };
enum Winding : uint32_t { kWindingClockwise = 0, kWindingCounterClockwise = 1 };
enum TriangleFillMode : uint32_t { kTriangleFillModeFill = 0, kTriangleFillModeLines = 1 };
enum PrimitiveType : uint32_t {
    kPrimitiveTypePoint = 0,
    kPrimitiveTypeLine = 1,
    kPrimitiveTypeLineStrip = 2,
    kPrimitiveTypeTriangle = 3,
    kPrimitiveTypeTriangleStrip = 4,
};
enum IndexType : uint32_t { kIndexTypeUInt16 = 0, kIndexTypeUInt32 = 1 };
enum TextureType : uint32_t {
    kTextureType1D = 0,
    kTextureType2D = 2,
    kTextureType2DMultisample = 4,
    kTextureTypeCube = 5,
    kTextureType3D = 7,
};
enum VertexFormat : uint32_t {
    kVertexFormatInvalid = 0,
    kVertexFormatUChar2 = 1,
    kVertexFormatUChar3 = 2,
    kVertexFormatUChar4 = 3,
    kVertexFormatUChar4Normalized = 9,
    kVertexFormatHalf2 = 25,
    kVertexFormatHalf3 = 26,
    kVertexFormatHalf4 = 27,
    kVertexFormatFloat = 28,
    kVertexFormatFloat2 = 29,
    kVertexFormatFloat3 = 30,
    kVertexFormatFloat4 = 31,
};
enum VertexStepFunction : uint32_t { kVertexStepFunctionConstant = 0, kVertexStepFunctionPerVertex = 1 };
enum SamplerMinMagFilter : uint32_t { kSamplerMinMagFilterNearest = 0, kSamplerMinMagFilterLinear = 1 };
enum SamplerMipFilter : uint32_t {
    kSamplerMipFilterNotMipmapped = 0,
    kSamplerMipFilterNearest = 1,
    kSamplerMipFilterLinear = 2,
};
enum SamplerAddressMode : uint32_t { kSamplerAddressModeClampToEdge = 0, kSamplerAddressModeRepeat = 2 };
enum FunctionType : uint32_t { kFunctionTypeVertex = 1, kFunctionTypeFragment = 2 };
enum CommandBufferStatus : uint32_t {
    kCommandBufferStatusNotEnqueued = 0,
    kCommandBufferStatusCommitted = 2,
    kCommandBufferStatusCompleted = 4,
};
// Resource options: 0 is shared storage, visible to the CPU (the only kind the CPU form has).
enum : uint32_t { kResourceStorageModeShared = 0 };

struct Origin {
    uint32_t x = 0, y = 0, z = 0;
};
struct Size {
    uint32_t width = 0, height = 0, depth = 1;
};
struct Region {
    Origin origin;
    Size size;
    static Region Make2D(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
        return {{x, y, 0}, {width, height, 1}};
    }
};
struct ClearColor {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};
struct Viewport {
    double originX = 0.0, originY = 0.0, width = 0.0, height = 0.0, znear = 0.0, zfar = 1.0;
};
struct ScissorRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

class Device;
class Texture;
class Function;
class CommandBuffer;

// Every resource remembers the device that made it, whose call record it writes.
class Resource : public Object {
public:
    Device* GetDevice() const { return m_Device; }

protected:
    explicit Resource(Device* device) : m_Device(device) {}

private:
    Device* m_Device;
};

class Buffer : public Resource {
public:
    size_t Length() const { return m_Bytes.size(); }
    // The CPU address of the storage (shared storage).
    void* Contents() { return m_Bytes.data(); }
    uint32_t Options() const { return m_Options; }

private:
    friend class Device;
    Buffer(Device* device, size_t length, uint32_t options) : Resource(device), m_Bytes(length), m_Options(options) {}
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Options;
};

// --- Descriptors (made from the bundle's classes) ---

// Sub-descriptors by index, as the framework's descriptor arrays keep them: an element is made on first
// access; a caller may also set its own.
template <class T, uint32_t N>
class DescriptorArray {
public:
    static constexpr uint32_t kCount = N;
    T* operator[](uint32_t index) {
        if (index >= N) {
            return nullptr;
        }
        if (!m_Elements[index]) {
            m_Elements[index] = Ref<T>::Adopt(new T());
        }
        return m_Elements[index].Get();
    }
    void Set(uint32_t index, Ref<T> element) {
        if (index < N) {
            m_Elements[index] = std::move(element);
        }
    }
    // Null for an element never touched.
    const T* Find(uint32_t index) const { return index < N ? m_Elements[index].Get() : nullptr; }

private:
    Ref<T> m_Elements[N];
};

class TextureDescriptor : public Object {
public:
    TextureType textureType = kTextureType2D;
    PixelFormat pixelFormat = kPixelFormatRGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipmapLevelCount = 1, sampleCount = 1, arrayLength = 1;
    uint32_t usage = 1;
    uint32_t resourceOptions = kResourceStorageModeShared;
    Ref<TextureDescriptor> Copy() const;
};

class SamplerDescriptor : public Object {
public:
    SamplerMinMagFilter minFilter = kSamplerMinMagFilterNearest;
    SamplerMinMagFilter magFilter = kSamplerMinMagFilterNearest;
    SamplerMipFilter mipFilter = kSamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    SamplerAddressMode sAddressMode = kSamplerAddressModeClampToEdge;
    SamplerAddressMode tAddressMode = kSamplerAddressModeClampToEdge;
    SamplerAddressMode rAddressMode = kSamplerAddressModeClampToEdge;
    std::string label;
};

class StencilDescriptor : public Object {
public:
    CompareFunction stencilCompareFunction = kCompareFunctionAlways;
    StencilOperation stencilFailureOperation = kStencilOperationKeep;
    StencilOperation depthFailureOperation = kStencilOperationKeep;
    StencilOperation depthStencilPassOperation = kStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFFu, writeMask = 0xFFFFFFFFu;
};

class DepthStencilDescriptor : public Object {
public:
    CompareFunction depthCompareFunction = kCompareFunctionAlways;
    bool depthWriteEnabled = false;
    Ref<StencilDescriptor> frontFaceStencil, backFaceStencil;
    std::string label;
};

class VertexAttributeDescriptor : public Object {
public:
    VertexFormat format = kVertexFormatInvalid;
    uint32_t offset = 0, bufferIndex = 0;
};

class VertexBufferLayoutDescriptor : public Object {
public:
    uint32_t stride = 0;
    VertexStepFunction stepFunction = kVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

class VertexDescriptor : public Object {
public:
    static constexpr uint32_t kMaxEntries = 31;
    DescriptorArray<VertexAttributeDescriptor, kMaxEntries> attributes;
    DescriptorArray<VertexBufferLayoutDescriptor, kMaxEntries> layouts;
};

class RenderPipelineColorAttachmentDescriptor : public Object {
public:
    PixelFormat pixelFormat = kPixelFormatInvalid;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = kBlendFactorOne, destinationRGBBlendFactor = kBlendFactorZero;
    BlendFactor sourceAlphaBlendFactor = kBlendFactorOne, destinationAlphaBlendFactor = kBlendFactorZero;
    BlendOperation rgbBlendOperation = kBlendOperationAdd, alphaBlendOperation = kBlendOperationAdd;
    uint32_t writeMask = kColorWriteMaskAll;
};

constexpr uint32_t kMaxColorAttachments = 8;

class RenderPipelineDescriptor : public Object {
public:
    Ref<Function> vertexFunction, fragmentFunction;
    Ref<VertexDescriptor> vertexDescriptor;
    PixelFormat depthAttachmentPixelFormat = kPixelFormatInvalid;
    PixelFormat stencilAttachmentPixelFormat = kPixelFormatInvalid;
    uint32_t sampleCount = 1;
    std::string label;
    DescriptorArray<RenderPipelineColorAttachmentDescriptor, kMaxColorAttachments> colorAttachments;
};

class RenderPassAttachmentDescriptor : public Object {
public:
    Ref<Texture> texture;
    uint32_t level = 0, slice = 0, depthPlane = 0;
    LoadAction loadAction = kLoadActionDontCare;
    StoreAction storeAction = kStoreActionDontCare;
    Ref<Texture> resolveTexture;
    uint32_t resolveLevel = 0, resolveSlice = 0;
};
class RenderPassColorAttachmentDescriptor : public RenderPassAttachmentDescriptor {
public:
    ClearColor clearColor;
};
class RenderPassDepthAttachmentDescriptor : public RenderPassAttachmentDescriptor {
public:
    double clearDepth = 1.0;
};
class RenderPassStencilAttachmentDescriptor : public RenderPassAttachmentDescriptor {
public:
    uint32_t clearStencil = 0;
};

// The depth and stencil attachments are arrays of one.
class RenderPassDescriptor : public Object {
public:
    DescriptorArray<RenderPassColorAttachmentDescriptor, kMaxColorAttachments> colorAttachments;
    DescriptorArray<RenderPassDepthAttachmentDescriptor, 1> depthAttachment;
    DescriptorArray<RenderPassStencilAttachmentDescriptor, 1> stencilAttachment;
};

// --- Resources and states ---

class Texture : public Resource {
public:
    TextureType GetTextureType() const { return m_Type; }
    PixelFormat GetPixelFormat() const { return m_Format; }
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    uint32_t Depth() const { return m_Depth; }
    uint32_t MipmapLevelCount() const { return m_Levels; }
    uint32_t ArrayLength() const { return m_ArrayLength; }
    uint32_t SampleCount() const { return m_Samples; }
    // Slices: six per array element of a cube, one per element otherwise.
    uint32_t SliceCount() const { return m_Type == kTextureTypeCube ? 6 * m_ArrayLength : m_ArrayLength; }
    uint32_t LevelWidth(uint32_t level) const { return m_Width >> level > 0 ? m_Width >> level : 1; }
    uint32_t LevelHeight(uint32_t level) const { return m_Height >> level > 0 ? m_Height >> level : 1; }
    uint32_t LevelDepth(uint32_t level) const {
        return m_Type == kTextureType3D && m_Depth >> level > 0 ? m_Depth >> level : 1;
    }

    // Writes a region of one level and slice; bytesPerRow 0 means tightly packed rows (as the
    // framework asks for PVRTC), bytesPerImage 0 likewise for the planes of a volume.
    void ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage);
    void ReplaceRegion(const Region& region, uint32_t level, const void* bytes, size_t bytesPerRow) {
        ReplaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    void GetBytes(void* destination, size_t bytesPerRow, size_t bytesPerImage, const Region& region, uint32_t level,
                  uint32_t slice) const;
    void GetBytes(void* destination, size_t bytesPerRow, const Region& region, uint32_t level) const {
        GetBytes(destination, bytesPerRow, 0, region, level, 0);
    }

    // The CPU form's storage of one level and slice: the level's planes one after the other, rows
    // tight. Draws do not rasterise, so the samples of a multisampled pixel always agree and one value
    // stands for all of them.
    std::vector<uint8_t>& Storage(uint32_t level, uint32_t slice);
    const std::vector<uint8_t>& Storage(uint32_t level, uint32_t slice) const;

private:
    friend class Device;
    Texture(Device* device, const TextureDescriptor& descriptor);
    TextureType m_Type;
    PixelFormat m_Format;
    uint32_t m_Width, m_Height, m_Depth, m_Levels, m_ArrayLength, m_Samples;
    std::vector<std::vector<uint8_t>> m_Storage; // [level * slices + slice]
};

class SamplerState : public Resource {
public:
    const SamplerDescriptor& Descriptor() const { return m_Descriptor; }

private:
    friend class Device;
    SamplerState(Device* device, const SamplerDescriptor& descriptor);
    SamplerDescriptor m_Descriptor;
};

class DepthStencilState : public Resource {
public:
    struct Face {
        bool present = false;
        CompareFunction compare = kCompareFunctionAlways;
        StencilOperation stencilFailure = kStencilOperationKeep, depthFailure = kStencilOperationKeep;
        StencilOperation depthStencilPass = kStencilOperationKeep;
        uint32_t readMask = 0, writeMask = 0;
    };
    CompareFunction DepthCompareFunction() const { return m_DepthCompare; }
    bool DepthWriteEnabled() const { return m_DepthWrite; }
    const Face& Front() const { return m_Front; }
    const Face& Back() const { return m_Back; }

private:
    friend class Device;
    DepthStencilState(Device* device, const DepthStencilDescriptor& descriptor);
    CompareFunction m_DepthCompare;
    bool m_DepthWrite;
    Face m_Front, m_Back;
};

class Function : public Resource {
public:
    const std::string& Name() const { return m_Name; }
    FunctionType GetFunctionType() const { return m_Type; }

private:
    friend class Library;
    Function(Device* device, std::string name, FunctionType type)
        : Resource(device), m_Name(std::move(name)), m_Type(type) {}
    std::string m_Name;
    FunctionType m_Type;
};

class Library : public Resource {
public:
    // Null when the source declares no vertex or fragment function of that name.
    Ref<Function> NewFunctionWithName(const char* name);
    std::vector<std::string> FunctionNames() const;

private:
    friend class Device;
    explicit Library(Device* device) : Resource(device) {}
    std::vector<std::pair<std::string, FunctionType>> m_Functions;
};

class RenderPipelineState : public Resource {
public:
    // What it was made from (the device keeps no descriptor it changes afterwards).
    const RenderPipelineDescriptor& Descriptor() const { return *m_Descriptor; }

private:
    friend class Device;
    RenderPipelineState(Device* device, Ref<RenderPipelineDescriptor> descriptor)
        : Resource(device), m_Descriptor(std::move(descriptor)) {}
    Ref<RenderPipelineDescriptor> m_Descriptor;
};

// --- Command encoding ---

class CommandEncoder : public Resource {
public:
    void EndEncoding();
    bool IsEnded() const { return m_Ended; }

protected:
    CommandEncoder(Device* device, CommandBuffer* buffer) : Resource(device), m_Buffer(buffer) {}
    virtual void OnEnd() {}
    // Keeps a resource alive until the command buffer completes, as the GPU would need it.
    void Use(Object* resource);
    CallBuilder Record(const char* name);
    CommandBuffer* m_Buffer;
    bool m_Ended = false;
};

class RenderCommandEncoder : public CommandEncoder {
public:
    void SetRenderPipelineState(RenderPipelineState* state);
    void SetDepthStencilState(DepthStencilState* state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(CullMode mode);
    void SetFrontFacingWinding(Winding winding);
    void SetDepthBias(float depthBias, float slopeScale, float clamp);
    void SetTriangleFillMode(TriangleFillMode mode);
    void SetViewport(const Viewport& viewport);
    void SetScissorRect(const ScissorRect& rect);
    void SetVertexBuffer(Buffer* buffer, size_t offset, uint32_t index);
    void SetFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index);
    void SetVertexTexture(Texture* texture, uint32_t index);
    void SetFragmentTexture(Texture* texture, uint32_t index);
    void SetVertexSamplerState(SamplerState* sampler, uint32_t index);
    void SetFragmentSamplerState(SamplerState* sampler, uint32_t index);
    void DrawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount);
    void DrawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType, Buffer* indexBuffer,
                               size_t indexBufferOffset);
    const RenderPassDescriptor& PassDescriptor() const { return *m_Pass; }

private:
    friend class CommandBuffer;
    RenderCommandEncoder(Device* device, CommandBuffer* buffer, Ref<RenderPassDescriptor> pass);
    void OnEnd() override;
    Ref<RenderPassDescriptor> m_Pass;
};

class BlitCommandEncoder : public CommandEncoder {
public:
    // Fills every level below the first from the one above it (a 2 x 2 box filter).
    void GenerateMipmapsForTexture(Texture* texture);
    void CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin,
                         Size sourceSize, Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel,
                         Origin destinationOrigin);

private:
    friend class CommandBuffer;
    BlitCommandEncoder(Device* device, CommandBuffer* buffer) : CommandEncoder(device, buffer) {}
};

class CommandBuffer : public Resource {
public:
    using CompletedHandler = std::function<void(CommandBuffer&)>;
    // Null for a null descriptor. The pass's clear load actions are applied here.
    Ref<RenderCommandEncoder> RenderCommandEncoderWithDescriptor(RenderPassDescriptor* descriptor);
    Ref<BlitCommandEncoder> NewBlitCommandEncoder();
    void AddCompletedHandler(CompletedHandler handler);
    void PresentDrawable(Texture* drawable);
    // Completes the buffer (running its handlers) unless the device holds completions back.
    void Commit();
    // Completes this buffer, and every held one committed before it, when the device holds them back.
    void WaitUntilCompleted();
    CommandBufferStatus Status() const { return m_Status; }

private:
    friend class CommandQueue;
    friend class Device;
    friend class CommandEncoder;
    explicit CommandBuffer(Device* device) : Resource(device) {}
    void Complete();
    std::vector<CompletedHandler> m_Handlers;
    std::vector<Ref<Object>> m_Used;
    CommandBufferStatus m_Status = kCommandBufferStatusNotEnqueued;
};

class CommandQueue : public Resource {
public:
    Ref<CommandBuffer> NewCommandBuffer();

private:
    friend class Device;
    explicit CommandQueue(Device* device) : Resource(device) {}
};

// The GPU. The CPU form records every call it or anything it made receives.
class Device : public Object {
public:
    static Ref<Device> CreateCpuDevice(const char* name);
    ~Device() override;

    const std::string& Name() const { return m_Name; }
    // Whether the device answers the sample-count query at all (older systems do not).
    bool RespondsToSampleCountQuery() const { return m_AnswersSampleCounts; }
    bool SupportsTextureSampleCount(uint32_t count) const;

    Ref<Buffer> NewBufferWithLength(size_t length, uint32_t options);
    Ref<Buffer> NewBufferWithBytes(const void* bytes, size_t length, uint32_t options);
    // Null for a null or unusable descriptor (zero size, invalid format).
    Ref<Texture> NewTextureWithDescriptor(const TextureDescriptor* descriptor);
    Ref<SamplerState> NewSamplerStateWithDescriptor(const SamplerDescriptor* descriptor);
    Ref<DepthStencilState> NewDepthStencilStateWithDescriptor(const DepthStencilDescriptor* descriptor);
    // Null with an error when the descriptor has no vertex function, a function of the wrong kind, or a
    // vertex attribute of the invalid format.
    Ref<RenderPipelineState> NewRenderPipelineStateWithDescriptor(RenderPipelineDescriptor* descriptor,
                                                                  Ref<Error>* error);
    // Compiles the source: a function is each name declared after "vertex" or "fragment". A source with
    // "#error" fails (null, with an error); "#warning" gives the library and an error object as well.
    Ref<Library> NewLibraryWithSource(const char* source, const void* options, Ref<Error>* error);
    Ref<CommandQueue> NewCommandQueue();

    // --- The CPU form's controls ---
    CallRecord& Calls() { return m_Calls; }
    void SetSampleCountSupport(bool answersQuery, uint32_t countMask);
    // While held, committed command buffers wait (a GPU frames behind) until completed here or waited on.
    void HoldCompletions(bool hold);
    // Completes up to count held buffers in commit order; returns how many it completed.
    size_t CompleteHeldCommandBuffers(size_t count = SIZE_MAX);
    size_t HeldCommandBufferCount() const { return m_Held.size(); }
    // Pipeline-state creation refused whatever the descriptor (to stand for a driver failure).
    void SetFailPipelineCreation(bool fail) { m_FailPipelines = fail; }

private:
    friend class CommandBuffer;
    explicit Device(std::string name) : m_Name(std::move(name)) {}
    std::string m_Name;
    bool m_AnswersSampleCounts = true;
    uint32_t m_SampleCountMask = (1u << 1) | (1u << 2) | (1u << 4);
    bool m_Hold = false;
    bool m_FailPipelines = false;
    std::deque<Ref<CommandBuffer>> m_Held;
    CallRecord m_Calls;
};

} // namespace mtl
