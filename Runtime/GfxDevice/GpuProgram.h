#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgramParameters;

// The base of the back ends' compiled programs.
class GpuProgram {
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Uploads the prepared values (see GpuProgramParameters::PrepareValues) and binds the textures.
    virtual void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* preparedValues) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }

    int32_t GetStageCode() const { return m_StageCode; }
    void SetNotSupported(bool value) { m_NotSupported = value; }

protected:
    int32_t m_StageCode = -1; // 6 for OpenGL ES programs, 1 or 2 for Metal's
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_Value = 0;
};

// What creating a program gives besides the program.
struct CreateGpuProgramOutput {
    GpuProgramParameters* parameters = nullptr;
    ChannelAssigns* channelAssigns = nullptr;
    const void* sourceOwner = nullptr; // named in messages
    // Collects the property names the program reads (may be null); not owned.
    dynamic_array<int32_t>* usedProperties = nullptr;
};
// Destroys the parameters and frees the channel assignment.
void ReleaseGpuProgramOutput(CreateGpuProgramOutput& output);

// The text of every "#ifdef <keyword>" section of a source (nested conditionals kept inside), and
// with `rest` the source without them.
EngineString ExtractShaderSection(const char* keyword, const char* source, EngineString* rest);

// Whether a uniform is an array: its name ends with "[0]" (is-array) or its size exceeds 1.
bool IsArrayUniformName(const char* name, int32_t length, int32_t arraySize, bool* isArray);

enum ReloadEngineResourcesFlags : uint32_t {
    kReloadRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
};
void ReloadEngineResources(uint32_t flags);
