// The Metal device: the process-wide context, creation, capabilities, construction and destruction. Its
// draws, constants, textures, surfaces, frame and final blit live in the Metal*.cpp files beside this one.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/DeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstdio>
#include <cstring>

namespace {

MetalContext gContext;

void ResetBackBufferRecord(RenderSurfaceMetal& record, bool color) {
    AssignRetained(record.texture, nullptr);
    AssignRetained(record.secondTexture, nullptr);
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.samples = 1;
    record.dim = 2;
    record.colorSurface = color ? 1 : 0;
    record.backBuffer = 1;
}

} // namespace

MetalContext& GetMetalContext() {
    return gContext;
}

void LoadMetalClasses() {
    MetalContext& context = gContext;
    context.bundle = mtl::Ref<mtl::Bundle>::Share(DirevGetMetalBundle());
    const mtl::Bundle* bundle = context.bundle.Get();
    auto lookup = [bundle](const char* name) { return bundle != nullptr ? bundle->ClassNamed(name) : nullptr; };
    context.depthStencilDescriptorClass = lookup("MTLDepthStencilDescriptor");
    context.stencilDescriptorClass = lookup("MTLStencilDescriptor");
    context.renderPipelineDescriptorClass = lookup("MTLRenderPipelineDescriptor");
    context.renderPipelineColorAttachmentDescriptorClass = lookup("MTLRenderPipelineColorAttachmentDescriptor");
    context.renderPassDescriptorClass = lookup("MTLRenderPassDescriptor");
    context.renderPassAttachmentDescriptorClass = lookup("MTLRenderPassAttachmentDescriptor");
    context.renderPassColorAttachmentDescriptorClass = lookup("MTLRenderPassColorAttachmentDescriptor");
    context.renderPassDepthAttachmentDescriptorClass = lookup("MTLRenderPassDepthAttachmentDescriptor");
    context.renderPassStencilAttachmentDescriptorClass = lookup("MTLRenderPassStencilAttachmentDescriptor");
    context.samplerDescriptorClass = lookup("MTLSamplerDescriptor");
    context.vertexDescriptorClass = lookup("MTLVertexDescriptor");
    context.vertexAttributeDescriptorClass = lookup("MTLVertexAttributeDescriptor");
    context.vertexBufferLayoutDescriptorClass = lookup("MTLVertexBufferLayoutDescriptor");
    context.textureDescriptorClass = lookup("MTLTextureDescriptor");
}

void ReleaseMetalContextResources() {
    MetalContext& context = gContext;
    if (context.renderEncoder && !context.renderEncoder->IsEnded()) {
        context.renderEncoder->EndEncoding();
    }
    context.renderEncoder.Reset();
    context.renderPassOpen = false;
    context.commandBuffer.Reset();
    context.commandQueue = nullptr;
    ResetBackBufferRecord(context.backBufferColor, true);
    ResetBackBufferRecord(context.backBufferDepth, false);
    std::memset(static_cast<void*>(&context.activeTargets), 0, sizeof(context.activeTargets));
    context.device.Reset();
}

mtl::Ref<mtl::Buffer> MetalNewBuffer(const void* bytes, size_t length) {
    mtl::Device* device = gContext.device.Get();
    if (device == nullptr) {
        return nullptr;
    }
    return bytes != nullptr ? device->NewBufferWithBytes(bytes, length, mtl::kResourceStorageModeShared)
                            : device->NewBufferWithLength(length, mtl::kResourceStorageModeShared);
}

void InitMetalGraphicsCaps(GraphicsCaps& caps) {
    mtl::Device* device = gContext.device.Get();
    const char* name = device != nullptr ? device->Name().c_str() : "";
    LogToConsoleF("Initializing Metal device caps: %s\n", name);

    caps.rendererName = name;
    caps.vendorName = "Apple";
    caps.versionText = "Metal";
    caps.gles.displayVersion = "Metal";
    caps.driverVersionText = "Metal";
    caps.shaderLevel = 30;
    caps.gles.shaderCapabilityWord = 134;
    caps.videoMemoryMB = VideoMemoryMBForPhysicalMemory(GetPhysicalMemoryMB());
    caps.maxAnisotropy = 16;
    caps.hasAnisotropicFiltering = true;
    caps.maxTextureImageUnits = 16;
    caps.maxTextureUnits = 16;
    caps.maxTextureCoords = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubemapSize = 4096;
    caps.maxRenderTargetSize = 4096;
    caps.gles.maxRenderbufferSize = 4096;
    caps.maxRenderTargets = 4;
    caps.npot = 2;
    caps.npotRT = 2;

    caps.has3DTexture = true;
    caps.gles.has3DTextures = true;
    caps.gles.hasTextureMaxLevel = true;
    caps.gles.hasSRGBPVRTC = true;
    caps.hasMultisampling = true;
    caps.gles.hasMultisample = true;
    caps.hasBlendMinMax = true;
    caps.gles.hasDepthTextures = true;
    caps.hasNativeDepthTexture = true;
    caps.gles.hasDepthTextureStencil = true;
    caps.gles.hasPackedDepthStencil = true;
    caps.gles.hasShadowSamplers = true;
    caps.hasNativeShadowMap = true;
    caps.gles.hasHalfVertex = true;
    caps.gles.forceDesktopContext = false;
    caps.hasES2Compatibility = false;
    caps.gles.hasDisjointTimerQuery = false;
    caps.transformFeedbackBuffers = 0;
    caps.hasTransformFeedbackSkinning = false;
    // What the OpenGL ES device sets without asking its context.
    caps.gles.hasDiscardContents = true;
    caps.gles.hasRenderToMipLevels = true;
    caps.gles.hasTwoSidedStencil = true;
    caps.gles.dynamicVBOUsesRing = false;
    caps.hasRenderToTexture = true;

    for (int32_t id : {9, 10, 11, 12}) {
        caps.textureFormatSupported[id] = false;
    }
    for (auto [low, high] : {std::pair{14, 20}, std::pair{30, 33}, std::pair{41, 47}}) {
        for (int32_t id = low; id <= high; ++id) {
            caps.textureFormatSupported[id] = true;
        }
    }
    // Formats 7 and 9 come supported with the record; 10, 20 and 21 stay unsupported.
    for (int32_t id : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        caps.renderTextureFormatSupported[id] = true;
    }

    uint32_t samples = 0;
    if (device != nullptr && device->RespondsToSampleCountQuery()) {
        for (uint32_t count : {2u, 4u, 8u}) {
            if (device->SupportsTextureSampleCount(count)) {
                samples |= 1u << count;
            }
        }
    } else {
        samples = (1u << 2) | (1u << 4);
    }
    for (int32_t format = 0; format < kRenderTextureFormatCount; ++format) {
        caps.sampleCountMasks[format] = samples;
        caps.sampleCountMasksSRGB[format] = samples;
    }
    for (uint32_t& mask : caps.depthSampleCountMasks) {
        mask = samples;
    }
}

GfxDevice* CreateGfxDeviceMetal() {
    LoadMetalClasses();
    DirevInitMainDisplayRendering();
    // Without a device nothing is made and nothing is said: the shell falls back to OpenGL ES.
    mtl::Device* device = DirevGetMetalDevice();
    if (device == nullptr) {
        return nullptr;
    }
    uint32_t width = 0, height = 0;
    DirevGetScreenSize(&width, &height);
    LogToConsoleF("Init: screen size %ux%u\n", width, height);
    gContext.device = mtl::Ref<mtl::Device>::Share(device);
    InitMetalGraphicsCaps(GetGraphicsCaps());
    return new GfxDeviceMetal();
}

GfxDeviceMetal::GfxDeviceMetal() {
    MetalContext& context = gContext;
    ResetBackBufferRecord(context.backBufferColor, true);
    ResetBackBufferRecord(context.backBufferDepth, false);
    m_BackBufferColor = &context.backBufferColor;
    m_BackBufferDepth = &context.backBufferDepth;
    // Nothing is bound until the first frame binds the back buffer.
    std::memset(static_cast<void*>(&context.activeTargets), 0, sizeof(context.activeTargets));

    m_ConstantBuffers.NextFrame();
    ForgetCachedState();
    ResetFrameStats();

    SetGlobalDepthBias(0.0f, 0.0f);
    SetRenderer(kGfxRendererMetal);
    m_DeviceValue = -1;
    m_IdentifyingValue = 2;
    m_InvertWinding = false;
    m_UserBackfaceMode = false;
    m_Wireframe = false;
    m_SRGBWrite = false;
    m_LastRefreshedFrame = -1;

    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributes = MetalNewBuffer(ones, sizeof ones);
    m_DefaultChannel.stream = 4;
    m_DefaultChannel.offset = 0;
    m_DefaultChannel.format = 0;
    m_DefaultChannel.dimension = 4;

    m_Blend = nullptr;
    m_Raster = nullptr;
    m_Depth = nullptr;
    m_Stencil = nullptr;
}

GfxDeviceMetal::~GfxDeviceMetal() {
    // The base's clean-up while this device's buffers can still be deleted.
    DestroyImmediateResources();
    ReleaseDynamicVBO();
    m_VertexDeclarations.Clear();
    m_ConstantBuffers.Reset();
    m_DefaultAttributes.Reset();
    m_DepthStencilStates.clear();
    m_SamplerStates.clear();
    m_PipelineStates.clear();
    // The base must not free the context's back-buffer records.
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    ReleaseMetalContextResources();
}

// --- Programs ---

GpuProgram* GfxDeviceMetal::CreateApiGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput&) {
    return CreateGpuProgramMetal(type, source, source != nullptr ? std::strlen(source) : 0);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name) {
    if (program != nullptr) {
        static_cast<GpuProgramMetal*>(program)->SetLabel(name);
    }
}
