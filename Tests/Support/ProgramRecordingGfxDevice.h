#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <string>
#include <vector>

namespace TestSupport {

// A recording device that reports OpenGL ES 3 (renderer 11, level 2) and makes programs that only record
// their source; a program whose source is `refusedCode` comes back unusable. The capabilities it
// changes are put back when it goes.
class ProgramRecordingGfxDevice : public RecordingGfxDevice {
public:
    class RecordedProgram : public GpuProgram {
    public:
        explicit RecordedProgram(std::string text) : source(std::move(text)) { m_StageCode = 6; }
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
        std::string source;
    };

    ProgramRecordingGfxDevice() : m_SavedCaps(GetGraphicsCaps()) {
        SetRenderer(kGfxRendererOpenGLES3x);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.glLevel = kGlLevelES3;
        caps.shaderPlatformNames = {EngineString("gles3")};
    }
    ~ProgramRecordingGfxDevice() override { GetGraphicsCaps() = m_SavedCaps; }

    std::string refusedCode;
    std::vector<std::string> created; // sources, in creation order

protected:
    GpuProgram* CreateApiGpuProgram(int32_t, const char* source, CreateGpuProgramOutput&) override {
        created.emplace_back(source);
        auto* program = new RecordedProgram(source);
        program->SetNotSupported(!refusedCode.empty() && refusedCode == source);
        return program;
    }

private:
    GraphicsCaps m_SavedCaps;
};

} // namespace TestSupport
