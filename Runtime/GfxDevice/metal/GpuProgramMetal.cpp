// GPU programs of the Metal device: one stage compiled from Metal shading-language text.
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalContext.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/FloatToHalfConverter.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

int32_t ReadInt(const uint8_t*& position) {
    int32_t value = 0;
    std::memcpy(&value, position, sizeof(value));
    position += sizeof(value);
    return value;
}

// A value's stream entry is 16 floats for matrices and arrays, 4 otherwise.
bool IsMatrixEntry(const GpuProgramParameters::ValueParameter& p) {
    return p.isMatrix != 0 || p.arraySize > 1;
}

template <class T>
void Store(uint8_t* at, size_t index, T value) {
    std::memcpy(at + index * sizeof(T), &value, sizeof(T));
}

} // namespace

void WriteConstantValue(uint8_t* at, int32_t type, int32_t count, const float* values) {
    for (int32_t i = 0; i < count; ++i) {
        switch (type) {
            case GpuProgramParameters::kTypeFloat:
                Store(at, size_t(i), values[i]);
                break;
            case GpuProgramParameters::kTypeHalf:
                Store(at, size_t(i), FloatToHalf(values[i]));
                break;
            case GpuProgramParameters::kTypeShort:
                Store(at, size_t(i), static_cast<int16_t>(SaturatingFloatToInt32(values[i])));
                break;
            case GpuProgramParameters::kTypeBool:
                Store(at, size_t(i), static_cast<uint8_t>(values[i] != 0.0f ? 1 : 0));
                break;
            default:
                Store(at, size_t(i), SaturatingFloatToInt32(values[i]));
                break;
        }
    }
}

void WriteConstantMatrix(uint8_t* at, int32_t type, const float* values) {
    if (type == GpuProgramParameters::kTypeShort) {
        for (size_t i = 0; i < 16; ++i) {
            Store(at, i, static_cast<uint16_t>(SaturatingFloatToUInt32(values[i])));
        }
        return;
    }
    WriteConstantValue(at, type, 16, values);
}

const uint8_t* WriteConstantParameters(uint8_t* base, const GpuProgramParameters& parameters, const uint8_t* stream) {
    const uint8_t* position = stream;
    auto walk = [&position](const GpuProgramParameters::ValueParameterArray& list, uint8_t* target) {
        for (int32_t index = ReadInt(position); index != -1; index = ReadInt(position)) {
            const GpuProgramParameters::ValueParameter& p = list[static_cast<size_t>(index)];
            const bool matrix = IsMatrixEntry(p);
            float values[16];
            std::memcpy(values, position, matrix ? 64 : 16);
            position += matrix ? 64 : 16;
            if (target == nullptr || p.index < 0) {
                continue;
            }
            if (matrix) {
                WriteConstantMatrix(target + p.index, p.type, values);
            } else {
                WriteConstantValue(target + p.index, p.type, p.columnCount < 4 ? p.columnCount : 4, values);
            }
        }
    };
    // Values outside constant buffers have no home on this device; only the first constant buffer is bound.
    walk(parameters.GetValueParams(), nullptr);
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = parameters.GetConstantBuffers();
    for (size_t i = 0; i < buffers.size(); ++i) {
        walk(buffers[i].values, i == 0 ? base : nullptr);
    }
    return position;
}

GpuProgramMetal::GpuProgramMetal() {
    m_Value = 2;
}

GpuProgramMetal::~GpuProgramMetal() = default;

void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* preparedValues) {
    if (preparedValues == nullptr || !IsGfxDeviceCreated() || GetRealGfxDevice().GetRenderer() != kGfxRendererMetal) {
        return;
    }
    auto& device = static_cast<GfxDeviceMetal&>(GetRealGfxDevice());
    const uint8_t* position = WriteConstantParameters(device.GetStageConstants(m_Stage), parameters, preparedValues);
    position = ApplyTextureSection(position, device, m_Stage - 1);
    // The buffer bindings that close the stream are not used by this device.
    while (ReadInt(position) != -1) {
        position += sizeof(int32_t);
    }
}

void GpuProgramMetal::SetLabel(const char* text) {
    m_Label.reset(text != nullptr ? PlatformString::CreateWithUTF8(text) : nullptr);
}

bool GpuProgramMetal::CreateFromShaderLangSource(int32_t programType, const char* text, size_t length) {
    m_Stage = programType == kGpuProgramMetalVS ? kStageVertex : kStageFragment;
    m_StageCode = m_Stage;
    const bool created = CreateFromSource(text, length, kEntryPointName);
    if (!created) {
        m_NotSupported = true;
    }
    return created;
}

bool GpuProgramMetal::CreateFromSource(const char* text, size_t length, const char* entryName) {
    mtl::Ref<mtl::Library> library = MetalNewLibraryFromSource(text, length);
    if (!library) {
        return false;
    }
    return LoadEntryPoint(library.Get(), entryName);
}

bool GpuProgramMetal::LoadEntryPoint(mtl::Library* library, const char* entryName) {
    m_Function = library != nullptr ? library->NewFunctionWithName(entryName) : nullptr;
    if (!m_Function) {
        LogToConsoleF("Metal: Failed to get shader entry point '%s'\n", entryName);
    }
    return static_cast<bool>(m_Function);
}

GpuProgramMetal* CreateGpuProgramMetal(int32_t programType, const char* source, size_t length) {
    auto* program = new GpuProgramMetal();
    program->CreateFromShaderLangSource(programType, source, length);
    return program;
}

mtl::Ref<mtl::Library> MetalNewLibraryFromSource(const char* text, size_t length) {
    mtl::Device* device = GetMetalContext().device.Get();
    if (device == nullptr || text == nullptr) {
        return nullptr;
    }
    // A length that counts the terminating zero gives the same text.
    std::string source(text, length);
    while (!source.empty() && source.back() == '\0') {
        source.pop_back();
    }
    mtl::Ref<mtl::Error> error;
    mtl::Ref<mtl::Library> library = device->NewLibraryWithSource(source.c_str(), nullptr, &error);
    if (error) {
        const char* description = error->LocalizedDescription();
        const char* reason = error->LocalizedFailureReason();
        LogToConsoleF("%s\n%s\n\n", description != nullptr ? description : "<unknown>",
                      reason != nullptr ? reason : "");
        LogLongTextToConsole(source.c_str());
    }
    return library;
}
