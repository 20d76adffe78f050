#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Platform/Shell/DeviceServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"

namespace {
GraphicsCaps gCaps;
// The record's strings are of the engine's heap: runtime clean-up gives them back while the heap is still
// there, and a next start-up detects afresh.
StaticInitCallbackRegistrar gCapsCleanup(nullptr, [](void*) { gCaps = GraphicsCaps(); });

int32_t CurrentRenderer() {
    return IsGfxDeviceCreated() ? GetRealGfxDevice().GetRenderer() : kGfxRendererNull;
}

bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

EngineString VersionMessage(const char* format, const GraphicsCaps& caps) {
    return EngineString(
        FormatString(format, caps.rendererName.c_str(), caps.driverVersionMajor, caps.driverVersionMinor).c_str());
}
} // namespace

GraphicsCaps::GraphicsCaps() {
    for (int32_t format = 0; format < kTextureFormatFlagCount; ++format) {
        textureFormatSupported[format] = format <= 21;
    }
    for (int32_t format = 0; format < kRenderTextureFormatCount; ++format) {
        renderTextureFormatSupported[format] = format == 7 || format == 9;
    }
    for (int32_t& word : formatWords) {
        word = -1;
    }
    for (int32_t format = 0; format < kRenderTextureFormatCount; ++format) {
        sampleCountMasks[format] = ~0u;
        sampleCountMasksSRGB[format] = ~0u;
    }
    for (uint32_t& mask : depthSampleCountMasks) {
        mask = ~0u;
    }
}

GraphicsCaps& GetGraphicsCaps() {
    return gCaps;
}

int32_t CheckGpuProgramTypeSupport(int32_t type, int32_t renderer, int32_t glLevel) {
    if (renderer == kGfxRendererNull) {
        return 0;
    }
    if (type == kGpuProgramMetalVS || type == kGpuProgramMetalFS) {
        return renderer == kGfxRendererMetal ? 0 : 1;
    }
    if (type < 1 || type > 22) {
        return 0;
    }
    if (type < kGpuProgramGLES31AEP || type > kGpuProgramGLCore43 || !IsOpenGLFamilyRenderer(renderer)) {
        return 1;
    }
    static const int32_t kLevels[][2] = {{4, 4}, {3, 4}, {2, 4}, {1, 4}, {6, 13}, {9, 13}, {11, 13}};
    const int32_t* range = kLevels[type - kGpuProgramGLES31AEP];
    return InRange(glLevel, range[0], range[1]) ? 0 : 1;
}

int32_t CheckGpuProgramTypeSupport(int32_t type) {
    return CheckGpuProgramTypeSupport(type, CurrentRenderer(), gCaps.glLevel);
}

EngineString CheckGpuRequirements(const GraphicsCaps& caps, int32_t renderer) {
    const int32_t version = caps.driverVersionMajor * 10 + caps.driverVersionMinor;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x) {
        switch (caps.glLevel) {
            case kGlLevelES31:
            case kGlLevelES31AEP:
                return version > 30 ? EngineString()
                                    : VersionMessage("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers "
                                                     "only supports OpenGL %i.%i",
                                                     caps);
            case kGlLevelES2:
                return version > 19 ? EngineString()
                                    : VersionMessage("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers "
                                                     "only supports OpenGL %i.%i",
                                                     caps);
            case kGlLevelES3:
                if (version == 0) {
                    return EngineString(
                        FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", caps.rendererName.c_str())
                            .c_str());
                }
                return version > 29 ? EngineString()
                                    : VersionMessage("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers "
                                                     "only supports OpenGL %i.%i",
                                                     caps);
            default:
                return EngineString();
        }
    }
    if (renderer == kGfxRendererOpenGLCore) {
        return version > 31
                   ? EngineString()
                   : VersionMessage(
                         "OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", caps);
    }
    return EngineString();
}

EngineString CheckGpuRequirements(const GraphicsCaps& caps) {
    return CheckGpuRequirements(caps, CurrentRenderer());
}

void FinishGraphicsCapsSetup(GraphicsCaps& caps, uint32_t physicalMemoryMB) {
    caps.supportsDeferredLighting = caps.shaderLevel >= 30 && caps.hasRenderToTexture &&
                                    caps.renderTextureFormatSupported[1] && caps.hasStencil &&
                                    caps.hasRenderTargetStencil && (physicalMemoryMB == 0 || physicalMemoryMB >= 450);
    caps.supportsDeferredShading = false;
}

void FinishGraphicsCapsSetup(GraphicsCaps& caps) {
    FinishGraphicsCapsSetup(caps, GetPhysicalMemoryMB());
}

float VideoMemoryMBForPhysicalMemory(uint32_t physicalMemoryMB) {
    if (physicalMemoryMB == 0) {
        return 0.0f;
    }
    uint64_t rounded = 1;
    while (rounded < physicalMemoryMB) {
        rounded <<= 1;
    }
    return static_cast<float>(rounded) / 4.0f;
}

int32_t GfxRendererForGlLevel(int32_t glLevel) {
    if (glLevel == kGlLevelES2) {
        return kGfxRendererOpenGLES20;
    }
    if (InRange(glLevel, kGlLevelES3, kGlLevelES31AEP)) {
        return kGfxRendererOpenGLES3x;
    }
    if (InRange(glLevel, kGlLevelCore32, kGlLevelCore45)) {
        return kGfxRendererOpenGLCore;
    }
    return kGfxRendererNull;
}

int32_t ClampDesktopGlLevel(int32_t requested, int32_t major, int32_t minor) {
    int32_t allowed = kGlLevelCore45;
    if (major == 4) {
        allowed = kGlLevelCore40 + minor;
    } else if (major == 3) {
        allowed = minor > 2 ? kGlLevelCore33 : kGlLevelCore32;
    }
    return requested < allowed ? requested : allowed;
}

int32_t ShaderLevelForGlLevel(int32_t glLevel) {
    if (glLevel == kGlLevelES2) {
        return 30;
    }
    if (glLevel == kGlLevelES3) {
        return 40;
    }
    if (InRange(glLevel, kGlLevelES31, kGlLevelES31AEP) || InRange(glLevel, 11, 13)) {
        return 50;
    }
    if (InRange(glLevel, kGlLevelCore32, kGlLevelCore40)) {
        return 40;
    }
    if (InRange(glLevel, 9, 10)) {
        return 41;
    }
    return 20;
}
