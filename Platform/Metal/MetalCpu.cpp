// The CPU form of the Metal-shaped layer.
#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalCpuPixels.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mtl {

namespace {

CallRecord* RecordOf(Device* device) {
    return device != nullptr ? &device->Calls() : nullptr;
}

template <class T>
Object* Make() {
    return new T();
}

} // namespace

// --- Bundle ---

Ref<Bundle> Bundle::CreateCpuBundle() {
    auto bundle = Ref<Bundle>::Adopt(new Bundle());
    bundle->AddClass("MTLDepthStencilDescriptor", &Make<DepthStencilDescriptor>);
    bundle->AddClass("MTLStencilDescriptor", &Make<StencilDescriptor>);
    bundle->AddClass("MTLRenderPipelineDescriptor", &Make<RenderPipelineDescriptor>);
    bundle->AddClass("MTLRenderPipelineColorAttachmentDescriptor", &Make<RenderPipelineColorAttachmentDescriptor>);
    bundle->AddClass("MTLRenderPassDescriptor", &Make<RenderPassDescriptor>);
    bundle->AddClass("MTLRenderPassAttachmentDescriptor", &Make<RenderPassAttachmentDescriptor>);
    bundle->AddClass("MTLRenderPassColorAttachmentDescriptor", &Make<RenderPassColorAttachmentDescriptor>);
    bundle->AddClass("MTLRenderPassDepthAttachmentDescriptor", &Make<RenderPassDepthAttachmentDescriptor>);
    bundle->AddClass("MTLRenderPassStencilAttachmentDescriptor", &Make<RenderPassStencilAttachmentDescriptor>);
    bundle->AddClass("MTLSamplerDescriptor", &Make<SamplerDescriptor>);
    bundle->AddClass("MTLVertexDescriptor", &Make<VertexDescriptor>);
    bundle->AddClass("MTLVertexAttributeDescriptor", &Make<VertexAttributeDescriptor>);
    bundle->AddClass("MTLVertexBufferLayoutDescriptor", &Make<VertexBufferLayoutDescriptor>);
    bundle->AddClass("MTLTextureDescriptor", &Make<TextureDescriptor>);
    return bundle;
}

// --- Descriptors ---

Ref<TextureDescriptor> TextureDescriptor::Copy() const {
    auto copy = Ref<TextureDescriptor>::Adopt(new TextureDescriptor());
    copy->textureType = textureType;
    copy->pixelFormat = pixelFormat;
    copy->width = width;
    copy->height = height;
    copy->depth = depth;
    copy->mipmapLevelCount = mipmapLevelCount;
    copy->sampleCount = sampleCount;
    copy->arrayLength = arrayLength;
    copy->usage = usage;
    copy->resourceOptions = resourceOptions;
    return copy;
}

// --- Textures ---

Texture::Texture(Device* device, const TextureDescriptor& descriptor)
    : Resource(device), m_Type(descriptor.textureType), m_Format(descriptor.pixelFormat), m_Width(descriptor.width),
      m_Height(descriptor.height), m_Depth(descriptor.textureType == kTextureType3D ? descriptor.depth : 1),
      m_Levels(std::max(1u, descriptor.mipmapLevelCount)), m_ArrayLength(std::max(1u, descriptor.arrayLength)),
      m_Samples(std::max(1u, descriptor.sampleCount)) {
    const uint32_t slices = SliceCount();
    m_Storage.resize(size_t(m_Levels) * slices);
    for (uint32_t level = 0; level < m_Levels; ++level) {
        const size_t bytes = BytesPerImage(m_Format, LevelWidth(level), LevelHeight(level)) * LevelDepth(level);
        for (uint32_t slice = 0; slice < slices; ++slice) {
            m_Storage[size_t(level) * slices + slice].assign(bytes, 0);
        }
    }
}

std::vector<uint8_t>& Texture::Storage(uint32_t level, uint32_t slice) {
    return m_Storage.at(size_t(level) * SliceCount() + slice);
}

const std::vector<uint8_t>& Texture::Storage(uint32_t level, uint32_t slice) const {
    return m_Storage.at(size_t(level) * SliceCount() + slice);
}

namespace {

// The rows of a region inside a level, in blocks: copies between the level's tight storage and a
// caller's rows. False when the region leaves the level.
struct RegionRows {
    size_t firstByte = 0, rowBytes = 0, rows = 0, levelRowBytes = 0, levelImageBytes = 0, planes = 0;
};

bool LocateRegion(const Texture& texture, const Region& region, uint32_t level, RegionRows& out) {
    if (level >= texture.MipmapLevelCount()) {
        return false;
    }
    const uint32_t width = texture.LevelWidth(level), height = texture.LevelHeight(level);
    const uint32_t depth = texture.LevelDepth(level);
    if (region.origin.x + region.size.width > width || region.origin.y + region.size.height > height ||
        region.origin.z + region.size.depth > depth) {
        return false;
    }
    const PixelFormatInfo info = GetPixelFormatInfo(texture.GetPixelFormat());
    if (info.bytesPerBlock == 0) {
        return false;
    }
    out.levelRowBytes = BytesPerRow(texture.GetPixelFormat(), width);
    out.levelImageBytes = BytesPerImage(texture.GetPixelFormat(), width, height);
    const size_t blockX = region.origin.x / info.blockWidth, blockY = region.origin.y / info.blockHeight;
    out.firstByte =
        size_t(region.origin.z) * out.levelImageBytes + blockY * out.levelRowBytes + blockX * info.bytesPerBlock;
    out.rowBytes = std::min(BytesPerRow(texture.GetPixelFormat(), region.size.width), out.levelRowBytes);
    const size_t rows = (region.size.height + info.blockHeight - 1) / info.blockHeight;
    out.rows = std::min(std::max(rows, size_t(info.minBlocks)), out.levelImageBytes / out.levelRowBytes - blockY);
    out.planes = region.size.depth;
    return true;
}

} // namespace

namespace {

// Copies between a caller's rows (bytesPerRow / bytesPerImage 0: tight) and a region of the storage.
bool CopyRegion(Texture& texture, const Region& region, uint32_t level, uint32_t slice, uint8_t* outside,
                size_t bytesPerRow, size_t bytesPerImage, bool intoTexture) {
    RegionRows rows;
    if (outside == nullptr || slice >= texture.SliceCount() || !LocateRegion(texture, region, level, rows)) {
        return false;
    }
    const size_t outsideRow = bytesPerRow != 0 ? bytesPerRow : rows.rowBytes;
    const size_t outsideImage = bytesPerImage != 0 ? bytesPerImage : outsideRow * rows.rows;
    uint8_t* storage = texture.Storage(level, slice).data() + rows.firstByte;
    for (size_t z = 0; z < rows.planes; ++z) {
        for (size_t y = 0; y < rows.rows; ++y) {
            uint8_t* inside = storage + z * rows.levelImageBytes + y * rows.levelRowBytes;
            uint8_t* other = outside + z * outsideImage + y * outsideRow;
            if (intoTexture) {
                std::memcpy(inside, other, rows.rowBytes);
            } else {
                std::memcpy(other, inside, rows.rowBytes);
            }
        }
    }
    return true;
}

} // namespace

void Texture::ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow,
                            size_t bytesPerImage) {
    CallBuilder(RecordOf(GetDevice()), "replaceRegion", this)
        .Int(region.origin.x)
        .Int(region.origin.y)
        .Int(region.origin.z)
        .Int(region.size.width)
        .Int(region.size.height)
        .Int(region.size.depth)
        .Int(level)
        .Int(slice)
        .Int(int64_t(bytesPerRow))
        .Int(int64_t(bytesPerImage))
        .Done();
    // The source is only read.
    CopyRegion(*this, region, level, slice, const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)), bytesPerRow,
               bytesPerImage, true);
}

void Texture::GetBytes(void* destination, size_t bytesPerRow, size_t bytesPerImage, const Region& region,
                       uint32_t level, uint32_t slice) const {
    CallBuilder(RecordOf(GetDevice()), "getBytes", this)
        .Int(region.origin.x)
        .Int(region.origin.y)
        .Int(region.size.width)
        .Int(region.size.height)
        .Int(level)
        .Int(slice)
        .Done();
    // The texture is only read.
    CopyRegion(const_cast<Texture&>(*this), region, level, slice, static_cast<uint8_t*>(destination), bytesPerRow,
               bytesPerImage, false);
}

// --- States ---

SamplerState::SamplerState(Device* device, const SamplerDescriptor& descriptor) : Resource(device) {
    m_Descriptor.minFilter = descriptor.minFilter;
    m_Descriptor.magFilter = descriptor.magFilter;
    m_Descriptor.mipFilter = descriptor.mipFilter;
    m_Descriptor.maxAnisotropy = descriptor.maxAnisotropy;
    m_Descriptor.sAddressMode = descriptor.sAddressMode;
    m_Descriptor.tAddressMode = descriptor.tAddressMode;
    m_Descriptor.rAddressMode = descriptor.rAddressMode;
    m_Descriptor.label = descriptor.label;
    SetLabel(descriptor.label);
}

DepthStencilState::DepthStencilState(Device* device, const DepthStencilDescriptor& descriptor)
    : Resource(device), m_DepthCompare(descriptor.depthCompareFunction), m_DepthWrite(descriptor.depthWriteEnabled) {
    auto face = [](const StencilDescriptor* stencil) {
        Face out;
        if (stencil != nullptr) {
            out.present = true;
            out.compare = stencil->stencilCompareFunction;
            out.stencilFailure = stencil->stencilFailureOperation;
            out.depthFailure = stencil->depthFailureOperation;
            out.depthStencilPass = stencil->depthStencilPassOperation;
            out.readMask = stencil->readMask;
            out.writeMask = stencil->writeMask;
        }
        return out;
    };
    m_Front = face(descriptor.frontFaceStencil.Get());
    m_Back = face(descriptor.backFaceStencil.Get());
    SetLabel(descriptor.label);
}

// --- Library ---

Ref<Function> Library::NewFunctionWithName(const char* name) {
    CallBuilder(RecordOf(GetDevice()), "newFunctionWithName", this).Text(name != nullptr ? name : "").Done();
    if (name == nullptr) {
        return nullptr;
    }
    for (const auto& [functionName, type] : m_Functions) {
        if (functionName == name) {
            return Ref<Function>::Adopt(new Function(GetDevice(), functionName, type));
        }
    }
    return nullptr;
}

std::vector<std::string> Library::FunctionNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_Functions) {
        names.push_back(entry.first);
    }
    return names;
}

// --- Encoders ---

void CommandEncoder::EndEncoding() {
    Record("endEncoding").Done();
    if (!m_Ended) {
        m_Ended = true;
        OnEnd();
    }
}

void CommandEncoder::Use(Object* resource) {
    if (resource != nullptr && m_Buffer != nullptr) {
        m_Buffer->m_Used.push_back(Ref<Object>::Share(resource));
    }
}

CallBuilder CommandEncoder::Record(const char* name) {
    return CallBuilder(RecordOf(GetDevice()), name, this);
}

namespace {

// Writes a clear value over one level and slice of an attachment.
void ClearAttachment(Texture* texture, uint32_t level, uint32_t slice, const uint8_t* pixel, uint32_t pixelBytes) {
    if (texture == nullptr || level >= texture->MipmapLevelCount() || slice >= texture->SliceCount()) {
        return;
    }
    cpu::FillPixels(texture->Storage(level, slice), pixel, pixelBytes);
}

void ResolveAttachment(const RenderPassAttachmentDescriptor& attachment) {
    Texture* source = attachment.texture.Get();
    Texture* target = attachment.resolveTexture.Get();
    if (source == nullptr || target == nullptr || attachment.level >= source->MipmapLevelCount() ||
        attachment.slice >= source->SliceCount() || attachment.resolveLevel >= target->MipmapLevelCount() ||
        attachment.resolveSlice >= target->SliceCount()) {
        return;
    }
    const std::vector<uint8_t>& from = source->Storage(attachment.level, attachment.slice);
    std::vector<uint8_t>& to = target->Storage(attachment.resolveLevel, attachment.resolveSlice);
    // One value stands for every sample, so the mean of the samples is that value.
    std::memcpy(to.data(), from.data(), std::min(from.size(), to.size()));
}

bool Resolves(StoreAction action) {
    return action == kStoreActionMultisampleResolve || action == kStoreActionStoreAndMultisampleResolve;
}

} // namespace

RenderCommandEncoder::RenderCommandEncoder(Device* device, CommandBuffer* buffer, Ref<RenderPassDescriptor> pass)
    : CommandEncoder(device, buffer), m_Pass(std::move(pass)) {
    for (uint32_t i = 0; i < kMaxColorAttachments; ++i) {
        const RenderPassColorAttachmentDescriptor* color = m_Pass->colorAttachments.Find(i);
        if (color == nullptr || !color->texture) {
            continue;
        }
        Use(color->texture.Get());
        Use(color->resolveTexture.Get());
        uint8_t pixel[16];
        if (color->loadAction == kLoadActionClear &&
            cpu::EncodeColor(color->texture->GetPixelFormat(), color->clearColor, pixel)) {
            ClearAttachment(color->texture.Get(), color->level, color->slice, pixel,
                            cpu::BytesPerPixel(color->texture->GetPixelFormat()));
        }
    }
    if (const RenderPassDepthAttachmentDescriptor* depth = m_Pass->depthAttachment.Find(0); depth && depth->texture) {
        Use(depth->texture.Get());
        if (depth->loadAction == kLoadActionClear && depth->texture->GetPixelFormat() == kPixelFormatDepth32Float) {
            const auto value = float(depth->clearDepth);
            uint8_t pixel[4];
            std::memcpy(pixel, &value, 4);
            ClearAttachment(depth->texture.Get(), depth->level, depth->slice, pixel, 4);
        }
    }
    if (const RenderPassStencilAttachmentDescriptor* stencil = m_Pass->stencilAttachment.Find(0);
        stencil && stencil->texture) {
        Use(stencil->texture.Get());
        if (stencil->loadAction == kLoadActionClear && stencil->texture->GetPixelFormat() == kPixelFormatStencil8) {
            const auto value = uint8_t(stencil->clearStencil);
            ClearAttachment(stencil->texture.Get(), stencil->level, stencil->slice, &value, 1);
        }
    }
}

void RenderCommandEncoder::OnEnd() {
    for (uint32_t i = 0; i < kMaxColorAttachments; ++i) {
        const RenderPassColorAttachmentDescriptor* color = m_Pass->colorAttachments.Find(i);
        if (color != nullptr && Resolves(color->storeAction)) {
            ResolveAttachment(*color);
        }
    }
    if (const RenderPassDepthAttachmentDescriptor* depth = m_Pass->depthAttachment.Find(0);
        depth != nullptr && Resolves(depth->storeAction)) {
        ResolveAttachment(*depth);
    }
}

void RenderCommandEncoder::SetRenderPipelineState(RenderPipelineState* state) {
    Use(state);
    Record("setRenderPipelineState").Obj(state).Done();
}
void RenderCommandEncoder::SetDepthStencilState(DepthStencilState* state) {
    Use(state);
    Record("setDepthStencilState").Obj(state).Done();
}
void RenderCommandEncoder::SetStencilReferenceValue(uint32_t value) {
    Record("setStencilReferenceValue").Int(value).Done();
}
void RenderCommandEncoder::SetCullMode(CullMode mode) {
    Record("setCullMode").Int(mode).Done();
}
void RenderCommandEncoder::SetFrontFacingWinding(Winding winding) {
    Record("setFrontFacingWinding").Int(winding).Done();
}
void RenderCommandEncoder::SetDepthBias(float depthBias, float slopeScale, float clamp) {
    Record("setDepthBias").Real(depthBias).Real(slopeScale).Real(clamp).Done();
}
void RenderCommandEncoder::SetTriangleFillMode(TriangleFillMode mode) {
    Record("setTriangleFillMode").Int(mode).Done();
}
void RenderCommandEncoder::SetViewport(const Viewport& viewport) {
    Record("setViewport")
        .Real(viewport.originX)
        .Real(viewport.originY)
        .Real(viewport.width)
        .Real(viewport.height)
        .Real(viewport.znear)
        .Real(viewport.zfar)
        .Done();
}
void RenderCommandEncoder::SetScissorRect(const ScissorRect& rect) {
    Record("setScissorRect").Int(rect.x).Int(rect.y).Int(rect.width).Int(rect.height).Done();
}
void RenderCommandEncoder::SetVertexBuffer(Buffer* buffer, size_t offset, uint32_t index) {
    Use(buffer);
    Record("setVertexBuffer").Obj(buffer).Int(int64_t(offset)).Int(index).Done();
}
void RenderCommandEncoder::SetFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index) {
    Use(buffer);
    Record("setFragmentBuffer").Obj(buffer).Int(int64_t(offset)).Int(index).Done();
}
void RenderCommandEncoder::SetVertexTexture(Texture* texture, uint32_t index) {
    Use(texture);
    Record("setVertexTexture").Obj(texture).Int(index).Done();
}
void RenderCommandEncoder::SetFragmentTexture(Texture* texture, uint32_t index) {
    Use(texture);
    Record("setFragmentTexture").Obj(texture).Int(index).Done();
}
void RenderCommandEncoder::SetVertexSamplerState(SamplerState* sampler, uint32_t index) {
    Use(sampler);
    Record("setVertexSamplerState").Obj(sampler).Int(index).Done();
}
void RenderCommandEncoder::SetFragmentSamplerState(SamplerState* sampler, uint32_t index) {
    Use(sampler);
    Record("setFragmentSamplerState").Obj(sampler).Int(index).Done();
}
void RenderCommandEncoder::DrawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount) {
    Record("drawPrimitives").Int(type).Int(int64_t(vertexStart)).Int(int64_t(vertexCount)).Done();
}
void RenderCommandEncoder::DrawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType,
                                                 Buffer* indexBuffer, size_t indexBufferOffset) {
    Use(indexBuffer);
    Record("drawIndexedPrimitives")
        .Int(type)
        .Int(int64_t(indexCount))
        .Int(indexType)
        .Obj(indexBuffer)
        .Int(int64_t(indexBufferOffset))
        .Done();
}

void BlitCommandEncoder::GenerateMipmapsForTexture(Texture* texture) {
    Use(texture);
    Record("generateMipmapsForTexture").Obj(texture).Done();
    if (texture == nullptr) {
        return;
    }
    for (uint32_t level = 1; level < texture->MipmapLevelCount(); ++level) {
        for (uint32_t slice = 0; slice < texture->SliceCount(); ++slice) {
            cpu::Downsample(texture->GetPixelFormat(), texture->Storage(level - 1, slice),
                            texture->LevelWidth(level - 1), texture->LevelHeight(level - 1),
                            texture->LevelDepth(level - 1), texture->Storage(level, slice), texture->LevelWidth(level),
                            texture->LevelHeight(level), texture->LevelDepth(level));
        }
    }
}

void BlitCommandEncoder::CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                         Origin sourceOrigin, Size sourceSize, Texture* destination,
                                         uint32_t destinationSlice, uint32_t destinationLevel,
                                         Origin destinationOrigin) {
    Use(source);
    Use(destination);
    Record("copyFromTexture")
        .Obj(source)
        .Int(sourceSlice)
        .Int(sourceLevel)
        .Int(sourceOrigin.x)
        .Int(sourceOrigin.y)
        .Int(sourceOrigin.z)
        .Int(sourceSize.width)
        .Int(sourceSize.height)
        .Int(sourceSize.depth)
        .Obj(destination)
        .Int(destinationSlice)
        .Int(destinationLevel)
        .Int(destinationOrigin.x)
        .Int(destinationOrigin.y)
        .Int(destinationOrigin.z)
        .Done();
    if (source == nullptr || destination == nullptr || source->GetPixelFormat() != destination->GetPixelFormat()) {
        return;
    }
    const Region from{sourceOrigin, sourceSize};
    const size_t rowBytes = BytesPerRow(source->GetPixelFormat(), sourceSize.width);
    const size_t imageBytes = BytesPerImage(source->GetPixelFormat(), sourceSize.width, sourceSize.height);
    std::vector<uint8_t> bytes(imageBytes * std::max(1u, sourceSize.depth));
    // Straight between the storages: the record shows the blit, not a read and a write.
    if (CopyRegion(*source, from, sourceLevel, sourceSlice, bytes.data(), rowBytes, imageBytes, false)) {
        CopyRegion(*destination, {destinationOrigin, sourceSize}, destinationLevel, destinationSlice, bytes.data(),
                   rowBytes, imageBytes, true);
    }
}

// --- Command buffers and queues ---

Ref<RenderCommandEncoder> CommandBuffer::RenderCommandEncoderWithDescriptor(RenderPassDescriptor* descriptor) {
    CallBuilder(RecordOf(GetDevice()), "renderCommandEncoderWithDescriptor", this).Obj(descriptor).Done();
    if (descriptor == nullptr) {
        return nullptr;
    }
    return Ref<RenderCommandEncoder>::Adopt(
        new RenderCommandEncoder(GetDevice(), this, Ref<RenderPassDescriptor>::Share(descriptor)));
}

Ref<BlitCommandEncoder> CommandBuffer::NewBlitCommandEncoder() {
    CallBuilder(RecordOf(GetDevice()), "blitCommandEncoder", this).Done();
    return Ref<BlitCommandEncoder>::Adopt(new BlitCommandEncoder(GetDevice(), this));
}

void CommandBuffer::AddCompletedHandler(CompletedHandler handler) {
    CallBuilder(RecordOf(GetDevice()), "addCompletedHandler", this).Done();
    m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::PresentDrawable(Texture* drawable) {
    CallBuilder(RecordOf(GetDevice()), "presentDrawable", this).Obj(drawable).Done();
    if (drawable != nullptr) {
        m_Used.push_back(Ref<Object>::Share(drawable));
    }
}

void CommandBuffer::Commit() {
    CallBuilder(RecordOf(GetDevice()), "commit", this).Done();
    if (m_Status != kCommandBufferStatusNotEnqueued) {
        return;
    }
    m_Status = kCommandBufferStatusCommitted;
    Device* device = GetDevice();
    if (device != nullptr && device->m_Hold) {
        device->m_Held.push_back(Ref<CommandBuffer>::Share(this));
        return;
    }
    Complete();
}

void CommandBuffer::WaitUntilCompleted() {
    CallBuilder(RecordOf(GetDevice()), "waitUntilCompleted", this).Done();
    Device* device = GetDevice();
    if (m_Status != kCommandBufferStatusCommitted || device == nullptr) {
        return;
    }
    // The GPU finishes buffers in order: everything committed before this one completes first.
    while (!device->m_Held.empty() && m_Status != kCommandBufferStatusCompleted) {
        device->CompleteHeldCommandBuffers(1);
    }
}

void CommandBuffer::Complete() {
    m_Status = kCommandBufferStatusCompleted;
    std::vector<CompletedHandler> handlers = std::move(m_Handlers);
    m_Handlers.clear();
    for (CompletedHandler& handler : handlers) {
        handler(*this);
    }
    m_Used.clear();
}

Ref<CommandBuffer> CommandQueue::NewCommandBuffer() {
    CallBuilder(RecordOf(GetDevice()), "commandBuffer", this).Done();
    return Ref<CommandBuffer>::Adopt(new CommandBuffer(GetDevice()));
}

// --- Device ---

Ref<Device> Device::CreateCpuDevice(const char* name) {
    return Ref<Device>::Adopt(new Device(name != nullptr ? name : ""));
}

Device::~Device() {
    // Held buffers complete (their handlers run) before the device goes.
    CompleteHeldCommandBuffers();
}

bool Device::SupportsTextureSampleCount(uint32_t count) const {
    return m_AnswersSampleCounts && count < 32 && (m_SampleCountMask & (1u << count)) != 0;
}

void Device::SetSampleCountSupport(bool answersQuery, uint32_t countMask) {
    m_AnswersSampleCounts = answersQuery;
    m_SampleCountMask = countMask;
}

void Device::HoldCompletions(bool hold) {
    m_Hold = hold;
}

size_t Device::CompleteHeldCommandBuffers(size_t count) {
    size_t done = 0;
    while (done < count && !m_Held.empty()) {
        Ref<CommandBuffer> buffer = std::move(m_Held.front());
        m_Held.pop_front();
        buffer->Complete();
        ++done;
    }
    return done;
}

Ref<Buffer> Device::NewBufferWithLength(size_t length, uint32_t options) {
    CallBuilder(&m_Calls, "newBufferWithLength", this).Int(int64_t(length)).Int(options).Done();
    return Ref<Buffer>::Adopt(new Buffer(this, length, options));
}

Ref<Buffer> Device::NewBufferWithBytes(const void* bytes, size_t length, uint32_t options) {
    CallBuilder(&m_Calls, "newBufferWithBytes", this).Int(int64_t(length)).Int(options).Done();
    auto buffer = Ref<Buffer>::Adopt(new Buffer(this, length, options));
    if (bytes != nullptr && length != 0) {
        std::memcpy(buffer->Contents(), bytes, length);
    }
    return buffer;
}

Ref<Texture> Device::NewTextureWithDescriptor(const TextureDescriptor* descriptor) {
    CallBuilder(&m_Calls, "newTextureWithDescriptor", this).Obj(descriptor).Done();
    if (descriptor == nullptr || descriptor->width == 0 || descriptor->height == 0 ||
        GetPixelFormatInfo(descriptor->pixelFormat).bytesPerBlock == 0) {
        return nullptr;
    }
    if ((descriptor->textureType == kTextureType2DMultisample) != (descriptor->sampleCount > 1)) {
        return nullptr;
    }
    return Ref<Texture>::Adopt(new Texture(this, *descriptor));
}

Ref<SamplerState> Device::NewSamplerStateWithDescriptor(const SamplerDescriptor* descriptor) {
    CallBuilder(&m_Calls, "newSamplerStateWithDescriptor", this).Obj(descriptor).Done();
    return descriptor != nullptr ? Ref<SamplerState>::Adopt(new SamplerState(this, *descriptor)) : nullptr;
}

Ref<DepthStencilState> Device::NewDepthStencilStateWithDescriptor(const DepthStencilDescriptor* descriptor) {
    CallBuilder(&m_Calls, "newDepthStencilStateWithDescriptor", this).Obj(descriptor).Done();
    return descriptor != nullptr ? Ref<DepthStencilState>::Adopt(new DepthStencilState(this, *descriptor)) : nullptr;
}

Ref<RenderPipelineState> Device::NewRenderPipelineStateWithDescriptor(RenderPipelineDescriptor* descriptor,
                                                                      Ref<Error>* error) {
    CallBuilder(&m_Calls, "newRenderPipelineStateWithDescriptor", this).Obj(descriptor).Done();
    auto fail = [error](const char* reason) {
        if (error != nullptr) {
            *error = Error::Make("Render pipeline state creation failed", reason);
        }
        return Ref<RenderPipelineState>();
    };
    if (descriptor == nullptr) {
        return fail("No descriptor");
    }
    if (m_FailPipelines) {
        return fail("The device refused the pipeline");
    }
    if (!descriptor->vertexFunction) {
        return fail("Vertex function is not set");
    }
    if (descriptor->vertexFunction->GetFunctionType() != kFunctionTypeVertex) {
        return fail("The vertex function is not a vertex function");
    }
    if (descriptor->fragmentFunction && descriptor->fragmentFunction->GetFunctionType() != kFunctionTypeFragment) {
        return fail("The fragment function is not a fragment function");
    }
    if (const VertexDescriptor* vertices = descriptor->vertexDescriptor.Get()) {
        for (uint32_t i = 0; i < VertexDescriptor::kMaxEntries; ++i) {
            const VertexAttributeDescriptor* attribute = vertices->attributes.Find(i);
            if (attribute != nullptr && attribute->format == kVertexFormatInvalid) {
                return fail("Vertex attribute has an invalid format");
            }
        }
    }
    if (error != nullptr) {
        *error = nullptr;
    }
    auto state = Ref<RenderPipelineState>::Adopt(
        new RenderPipelineState(this, Ref<RenderPipelineDescriptor>::Share(descriptor)));
    state->SetLabel(descriptor->label);
    return state;
}

namespace {

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The line (1-based) and text of the first line that holds a directive.
bool FindDirective(const std::string& source, const char* directive, int32_t& line, std::string& text) {
    size_t start = 0;
    line = 1;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        const std::string current = source.substr(start, end - start);
        const size_t first = current.find_first_not_of(" \t");
        if (first != std::string::npos && current.compare(first, std::strlen(directive), directive) == 0) {
            text = current.substr(first);
            return true;
        }
        start = end + 1;
        ++line;
    }
    return false;
}

// The names declared after the words "vertex" and "fragment": the identifier right before the next "(".
std::vector<std::pair<std::string, FunctionType>> DeclaredFunctions(const std::string& source) {
    std::vector<std::pair<std::string, FunctionType>> functions;
    for (const auto& [word, type] : {std::pair<const char*, FunctionType>{"vertex", kFunctionTypeVertex},
                                     std::pair<const char*, FunctionType>{"fragment", kFunctionTypeFragment}}) {
        const size_t length = std::strlen(word);
        for (size_t at = source.find(word); at != std::string::npos; at = source.find(word, at + length)) {
            if ((at > 0 && IsWordChar(source[at - 1])) ||
                (at + length < source.size() && IsWordChar(source[at + length]))) {
                continue;
            }
            const size_t paren = source.find('(', at + length);
            const size_t stop = source.find_first_of(";{}", at + length);
            if (paren == std::string::npos || (stop != std::string::npos && stop < paren)) {
                continue;
            }
            size_t nameEnd = paren;
            while (nameEnd > at + length && std::isspace(static_cast<unsigned char>(source[nameEnd - 1])) != 0) {
                --nameEnd;
            }
            size_t nameStart = nameEnd;
            while (nameStart > at + length && IsWordChar(source[nameStart - 1])) {
                --nameStart;
            }
            if (nameStart < nameEnd) {
                functions.emplace_back(source.substr(nameStart, nameEnd - nameStart), type);
            }
        }
    }
    return functions;
}

} // namespace

Ref<Library> Device::NewLibraryWithSource(const char* source, const void* /*options*/, Ref<Error>* error) {
    CallBuilder(&m_Calls, "newLibraryWithSource", this).Text(source != nullptr ? source : "").Done();
    if (error != nullptr) {
        *error = nullptr;
    }
    const std::string text = source != nullptr ? source : "";
    int32_t line = 0;
    std::string directive;
    if (FindDirective(text, "#error", line, directive)) {
        if (error != nullptr) {
            const std::string message = "program_source:" + std::to_string(line) + ": error: " + directive;
            *error = Error::Make(message.c_str(), "Compilation failed");
        }
        return nullptr;
    }
    auto library = Ref<Library>::Adopt(new Library(this));
    library->m_Functions = DeclaredFunctions(text);
    if (FindDirective(text, "#warning", line, directive) && error != nullptr) {
        const std::string message = "program_source:" + std::to_string(line) + ": warning: " + directive;
        *error = Error::Make(message.c_str(), "Compilation succeeded with warnings");
    }
    return library;
}

Ref<CommandQueue> Device::NewCommandQueue() {
    CallBuilder(&m_Calls, "newCommandQueue", this).Done();
    return Ref<CommandQueue>::Adopt(new CommandQueue(this));
}

} // namespace mtl
