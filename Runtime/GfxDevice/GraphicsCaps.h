#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

// Which API the current device drives.
enum GfxDeviceRenderer : int32_t {
    kGfxRendererNull = 4, // no API device
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

inline bool IsOpenGLFamilyRenderer(int32_t renderer) {
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// The OpenGL context kind; desktop levels 8-13 are 4.0-4.5.
enum GlLevel : int32_t {
    kGlLevelNone = 0,
    kGlLevelES2 = 1,
    kGlLevelES3 = 2,
    kGlLevelES31 = 3,
    kGlLevelES31AEP = 4,
    kGlLevelCore32 = 6,
    kGlLevelCore33 = 7,
    kGlLevelCore40 = 8,
    kGlLevelCore41 = 9,
    kGlLevelCore43 = 11,
    kGlLevelCore45 = 13,
};

// Compiled sub-program kinds; 1 and 9-22 are reserved and never run here.
enum GpuProgramType : int32_t {
    kGpuProgramNone = 0,
    kGpuProgramReserved = 1,
    kGpuProgramGLES31AEP = 2,
    kGpuProgramGLES31 = 3,
    kGpuProgramGLES3 = 4,
    kGpuProgramGLES = 5,
    kGpuProgramGLCore32 = 6,
    kGpuProgramGLCore41 = 7,
    kGpuProgramGLCore43 = 8,
    kGpuProgramMetalVS = 23,
    kGpuProgramMetalFS = 24,
};

constexpr int32_t kRenderTextureFormatCount = 22;
constexpr int32_t kTextureFormatFlagCount = 62; // one per texture format id below 62
constexpr int32_t kFormatWordCount = 47;

// What the OpenGL ES device found in its context (filled by its capability detection; zero elsewhere).
struct GraphicsCapsGLES {
    int32_t majorVersion = 0, minorVersion = 0;
    int32_t esMajorVersion = 0; // 0 when the version text is not an OpenGL ES one
    EngineString displayVersion;
    EngineString shaderKeywordPrefix; // "gles ", "gles3 " or "glcore "
    int32_t shaderCapabilityWord = 0;
    // Renderer and vendor flags; PowerVR is set on every renderer of this platform.
    bool isPowerVR = false, isMali = false, isAdreno = false, isTegra = false, isIntel = false, isAMD = false;
    bool isVivante = false, isNVIDIA = false, isPowerVROrMali = false, isAdrenoCopy = false;
    bool hasDiscardContents = false;
    bool hasRenderToMipLevels = false;
    bool hasStereo = false;
    bool hasDebugOutput = false;
    bool hasDebugLabel = false;
    bool hasDepthNonlinear = false;
    bool hasCoverageSample = false;
    bool hasComputeShader = false;
    int32_t maxShaderStorageBufferBindings = 0; // at most 24
    int32_t maxAtomicCounterBufferBindings = 0; // at most 8
    bool hasIndirectDraw = false, hasBaseVertex = false, hasMultiDrawIndirect = false, hasInstancing = false;
    bool hasDirectStateAccess = false;
    bool isAMDDriver45 = false;
    int32_t bufferCopyMode = 1;
    bool hasMultisampledRenderToTexture = false;
    bool hasMultisample = false; // multisampled renderbuffers
    int32_t maxSamples = 1;
    bool hasSRGBTextures = false, hasSRGBDecode = false, hasSRGBCompressedDXT = false, hasSRGBPVRTC = false;
    bool hasTextureMaxLevel = false;
    bool hasImmutableStorage = false, hasImmutableStorageES2 = false;
    bool hasMultisampledTextures = false, hasSparseTextures = false;
    int32_t swizzleLevel = 0; // 0 none, 1 BGRA upload formats only, 2 full swizzle
    bool has3DTextures = false, hasHalfFloatLinear = false, hasFloatLinear = false;
    bool forceDesktopContext = false;
    bool hasStencilTexturing = false, hasSamplerObjects = false, hasFormatQuery = false;
    bool hasVertexTextureFetch = false;
    bool hasDepthTextures = false;
    bool hasDepthTextureStencil = false; // depth textures may carry stencil / a separate stencil renderbuffer
    bool hasPackedDepthStencil = false;
    bool hasDepthStencilTextures = false;
    bool hasTwoSidedStencil = false;
    bool hasInvalidateFramebuffer = false;
    bool hasFramebufferBlit = false, hasMultisampleResolve = false, hasMultisampleBlitScaled = false;
    bool hasSeparateReadDrawFramebuffers = false;
    bool attachToDrawFramebuffer = false; // Vivante: attachments go to GL_DRAW_FRAMEBUFFER
    bool noES2CompatibilityOrIntelAMD = false;
    bool hasMRT = false;
    bool hasDrawBuffers = false;
    bool drawBufferNoneWithoutColor = false;
    bool hasDepth24 = false;
    bool readsPreferredFormat = false;
    bool hasSRGBWriteControl = false;
    uint32_t blitReadFramebufferTarget = 0;
    int32_t maxRenderbufferSize = 0;
    bool hasShadowSamplers = false;
    bool hasMapBuffer = false, hasMapBufferRange = false, hasCopyBuffer = false, hasHalfVertex = false;
    bool hasIndirectParameters = false, hasQueryBuffer = false, hasClearBuffer = false;
    bool hasHighPrecisionFragment = false, hasShaderTextureLod = false, hasFences = false;
    bool hasGeometryShader = false, hasProgramPointSize = false, hasTessellation = false;
    bool hasBufferStorage = false;
    bool hasUniformBuffers = false, useUniformBuffers = false;
    int32_t maxUniformBlockSize = 0;
    int32_t maxUniformBufferBindings = 0; // at most 64
    int32_t maxVertexAttributes = 0;      // at most 11
    bool hasLineSmoothing = false;
    bool hasTimerQuery = false, hasDisjointTimerQuery = false;
    bool hasS3TC = false;
    bool hasPolygonMode = false;
    bool depthClearAsFloat = false;
    bool hasSeamlessCubemap = false;
    bool useVertexArrayObjects = false;
    bool hasTextureLodBias = false;
    bool dynamicVBOUsesRing = false;
    // Render-texture formats usable as random-write images, by RenderTextureFormat id.
    bool randomWriteFormats[22] = {};
};

// What the current device can do. Defaults hold before a device exists; the back end fills the record
// while it creates its device, and FinishGraphicsCapsSetup derives the rest.
struct GraphicsCaps {
    GraphicsCaps();

    EngineString rendererName;
    EngineString vendorName;
    EngineString versionText;
    EngineString shadingLanguageText;
    EngineString driverVersionText;
    uint32_t deviceId = 0;
    int32_t shaderLevel = 20; // times ten
    float videoMemoryMB = 16.0f;
    uint32_t alwaysAvailableChannels = 4; // vertex channels the device supplies defaults for
    // Vertex channels in half floats and in signed bytes can be read; colours want the device's byte order.
    bool hasHalfVertexFormat = true;
    bool hasByteVertexFormat = true;
    bool needsDeviceColorOrder = false;
    // RGBM-encoded lightmaps are preferred (with shader level 30 or more).
    bool hasRGBMLightmaps = false;
    // The GPU removes hidden surfaces itself, so opaque draws need no front-to-back order.
    bool hasHiddenSurfaceRemovalGPU = false;
    int32_t maxAnisotropy = 1;
    bool hasAnisotropicFiltering = false;
    int32_t maxTextureImageUnits = 8;
    int32_t maxTextureUnits = 1;
    int32_t maxTextureCoords = 1;
    int32_t maxTextureSize = 256;
    int32_t maxCubemapSize = 64;
    int32_t maxRenderTargetSize = 128;
    int32_t maxRenderTargets = 1;
    // Platform texts of the sub-programs this device runs, each with its trailing blank.
    std::vector<EngineString> shaderPlatformNames;

    bool hasAdvancedBlend = false;
    bool hasCoherentAdvancedBlend = false;
    bool hasBlendColorFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasRenderToTexture = false;
    int32_t npotRT = 0; // non-power-of-two render textures: 0 none, 1 restricted, 2 full
    bool hasNativeShadowMap = false;
    int32_t maxUniformComponents = 0;
    int32_t transformFeedbackBuffers = 0;
    bool hasTransformFeedbackSkinning = false;
    int32_t glLevel = kGlLevelNone;
    bool hasES2Compatibility = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool immediateUsesDynamicVBO = true;
    bool immediateUsesFixedAttributes = false;
    bool hasNativeQuads = false;
    bool dynamicVBOUsesLargeBuffers = false;
    bool supportsDeferredLighting = false;
    bool supportsDeferredShading = false;
    int32_t driverVersionMajor = 0;
    int32_t driverVersionMinor = 0;

    // Further feature flags the back ends set; deferred lighting needs the first two.
    bool hasStencil = true;
    bool hasRenderTargetStencil = true;
    bool hasMipLevelBias = true;
    bool hasMipMaxLevel = true;
    bool hasGrabPass = true;

    bool textureFormatSupported[kTextureFormatFlagCount];         // ids 0 to 21 at start
    bool renderTextureFormatSupported[kRenderTextureFormatCount]; // formats 7 and 9 at start
    int32_t defaultRenderTextureFormat = 0;
    int32_t formatWords[kFormatWordCount];

    int32_t npot = 2;                              // non-power-of-two textures: 0 none, 1 limited, 2 full
    bool onlyPowerOfTwoCompressedTextures = false; // with npot 0 or 1: compressed sizes rounded up to powers of two
    bool has3DTexture = false;                     // volume textures can be sampled
    bool hasSRGBReadWrite = true;                  // without it only the gamma colour space is used

    // Clears: the device's Clear honours the viewport; clears must be drawn as quads; screen-space
    // drawing needs a half-texel offset.
    bool clearIsLimitedToViewport = false;
    bool mustDrawClears = false;
    bool needsHalfTexelOffset = false;

    // Render textures beyond hasRenderToTexture and npotRT.
    bool hasMipMappedRenderTextures = false;
    bool noMipMappedCubeRenderTextures = false;   // forbids mip-mapped cube render textures
    bool noMipMappedVolumeRenderTextures = false; // forbids mip-mapped volume render textures
    bool hasCubeRenderTextures = false;
    bool hasVolumeRenderTextures = false;
    bool hasNativeDepthTexture = false;
    bool hasDepthTextureSampling = false;
    bool noDepthTextureSampling = false; // a restriction against sampling depth surfaces
    bool hasMultisampling = false;
    // Multiple render targets of different bit depths (HDR with deferred shading); image effects on a
    // multisampled back buffer (neither back end offers them).
    bool hasMixedBitDepthRenderTargets = false;
    bool hasMultisampledBackBufferImageEffects = false;
    bool samplesMultisampledDirectly = false;
    // The deferred paths can read their depth from their own buffers (no camera depth texture needed).
    bool hasDeferredDepthFromBuffer = false;
    // G-buffer targets 0 and 1 are written linear (no sRGB conversion) in the linear colour space.
    bool hasLinearGBufferTargets = false;
    // Depth-only passes draw with a global depth bias (factor 1, units 0).
    bool wantsDepthPassGlobalBias = false;
    bool renderTexturesNeedNoFlip = false;
    bool filtersHalfFloatRenderTextures = true;
    bool filtersFloatRenderTextures = true;
    bool filtersDepthRenderTextures = true;
    // Sample counts (bit n for n samples) per RenderTextureFormat, linear and sRGB, and per depth format.
    uint32_t sampleCountMasks[kRenderTextureFormatCount];
    uint32_t sampleCountMasksSRGB[kRenderTextureFormatCount];
    uint32_t depthSampleCountMasks[3];

    GraphicsCapsGLES gles;
};

// Valid before a device exists, with the defaults.
GraphicsCaps& GetGraphicsCaps();

// 0 when sub-programs of this type run on the current device, else 1.
int32_t CheckGpuProgramTypeSupport(int32_t type);
// The same rule for a given renderer and OpenGL level.
int32_t CheckGpuProgramTypeSupport(int32_t type, int32_t renderer, int32_t glLevel);

// Empty when the device qualifies, else the message to show the user. Reads the current renderer.
EngineString CheckGpuRequirements(const GraphicsCaps& caps);
EngineString CheckGpuRequirements(const GraphicsCaps& caps, int32_t renderer);

// Derives the deferred-rendering support once the back end filled the record; the second form takes the
// physical memory in MB (0 unknown).
void FinishGraphicsCapsSetup(GraphicsCaps& caps);
void FinishGraphicsCapsSetup(GraphicsCaps& caps, uint32_t physicalMemoryMB);

// Helpers the OpenGL ES and Metal back ends fill the record with.
// Physical memory rounded up to a power of two, divided by 4 (0 unknown gives 0).
float VideoMemoryMBForPhysicalMemory(uint32_t physicalMemoryMB);
// The renderer of an OpenGL level: 1 gives 8, 2-4 give 11, 6-13 give 17; others 4.
int32_t GfxRendererForGlLevel(int32_t glLevel);
// A desktop level lowered to what the driver's version allows.
int32_t ClampDesktopGlLevel(int32_t requested, int32_t major, int32_t minor);
// shaderLevel of an OpenGL level.
int32_t ShaderLevelForGlLevel(int32_t glLevel);
