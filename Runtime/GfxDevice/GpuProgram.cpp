#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstring>
#include <string_view>

void ReleaseGpuProgramOutput(CreateGpuProgramOutput& output) {
    DeleteUnderLabel(output.parameters, kMemGfxDevice);
    output.parameters = nullptr;
    DeleteUnderLabel(output.channelAssigns, kMemGfxDevice);
    output.channelAssigns = nullptr;
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) {
    // The current device decides; a device asked before any is current answers for itself.
    const int32_t renderer = IsGfxDeviceCreated() ? GetRealGfxDevice().GetRenderer() : GetRenderer();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t level = caps.glLevel;
    auto in = [level](int32_t low, int32_t high) { return level >= low && level <= high; };
    if (type >= 1 && type <= 22) {
        const bool gl = IsOpenGLFamilyRenderer(renderer);
        bool runs = false;
        switch (type) {
            case kGpuProgramGLES31AEP:
                runs = gl && (level == kGlLevelES31AEP || caps.hasES31Compatibility);
                break;
            case kGpuProgramGLES31:
                runs = gl && (in(3, 4) || caps.hasES31Compatibility);
                break;
            case kGpuProgramGLES3:
                runs = gl && (in(2, 4) || caps.hasES3Compatibility);
                break;
            case kGpuProgramGLES:
                runs = gl && (in(1, 4) || caps.hasES2Compatibility);
                break;
            case kGpuProgramGLCore32:
                runs = gl && in(6, 13);
                break;
            case kGpuProgramGLCore41:
                runs = gl && in(9, 13);
                break;
            case kGpuProgramGLCore43:
                runs = gl && in(11, 13);
                break;
            default:
                break;
        }
        return runs ? CreateApiGpuProgram(type, source, output) : nullptr;
    }
    if (type == kGpuProgramMetalVS || type == kGpuProgramMetalFS) {
        return renderer == kGfxRendererMetal ? CreateApiGpuProgram(type, source, output) : nullptr;
    }
    ReportLogMessage("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                     "shader asset from an old Direv version.",
                     0, "", 0, 512, 0, 0, 0);
    return nullptr;
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program) {
    delete program;
}

EngineString ExtractShaderSection(const char* keyword, const char* source, EngineString* rest) {
    const std::string_view text(source != nullptr ? source : "");
    std::string opening("#ifdef ");
    opening += keyword;
    constexpr std::string_view kClosing("#endif");
    EngineString result;
    if (rest != nullptr) {
        rest->clear();
    }
    size_t position = 0;
    size_t restStart = 0;
    while (true) {
        const size_t marker = text.find(opening, position);
        if (marker == std::string_view::npos) {
            break;
        }
        const size_t body = marker + opening.size();
        const unsigned char after = body < text.size() ? static_cast<unsigned char>(text[body]) : 0;
        if (!(after == ' ' || (after >= 9 && after <= 13))) {
            position = body;
            continue;
        }
        int32_t depth = 1;
        size_t scan = body;
        size_t end = std::string_view::npos;
        while (true) {
            const size_t close = text.find(kClosing, scan);
            if (close == std::string_view::npos) {
                break;
            }
            const size_t nested = text.find("#if", scan);
            if (nested != std::string_view::npos && nested < close) {
                ++depth;
                scan = nested + 1;
            } else {
                --depth;
                scan = close + 1;
                if (depth == 0) {
                    end = close;
                    break;
                }
            }
        }
        if (end == std::string_view::npos) {
            break; // an open section is ignored
        }
        result.append(text.substr(body, end - body));
        if (rest != nullptr) {
            rest->append(text.substr(restStart, marker - restStart));
        }
        // The character right after each "#endif" is dropped.
        restStart = std::min(text.size(), end + kClosing.size() + 1);
        position = end + kClosing.size();
    }
    if (rest != nullptr) {
        if (result.empty()) {
            *rest = text;
        } else {
            rest->append(text.substr(restStart));
        }
    }
    return result;
}

bool IsArrayUniformName(const char* name, int32_t length, int32_t arraySize, bool* isArray) {
    const bool array = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (isArray != nullptr) {
        *isArray = array;
    }
    return array || arraySize > 1;
}

void ReloadEngineResources(uint32_t flags) {
    const GfxTextureHooks& hooks = GetGfxTextureHooks();
    if ((flags & kReloadTextures) != 0 && hooks.reloadAllTextures != nullptr) {
        hooks.reloadAllTextures();
    }
    if ((flags & kReloadShaders) != 0) {
        ReportError("Cannot reload shaders on this platform");
    }
    if ((flags & kReloadRenderTextures) != 0 && hooks.recreateAllRenderTextures != nullptr) {
        hooks.recreateAllRenderTextures();
    }
}
