#pragma once

#include "Platform/Metal/Metal.h"
#include "Platform/Shell/PlatformString.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// One stage of a compiled pass on the Metal device: the entry function of a library compiled from the
// pass's Metal shading-language text.
class GpuProgramMetal final : public GpuProgram {
public:
    enum Stage : int32_t { kStageVertex = 1, kStageFragment = 2 };
    static constexpr const char* kEntryPointName = "xlatMtlMain";

    GpuProgramMetal();
    ~GpuProgramMetal() override;

    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* preparedValues) override;

    // Program type 23 gives the vertex stage, every other the fragment stage; a failure marks the
    // program not usable.
    bool CreateFromShaderLangSource(int32_t programType, const char* text, size_t length);
    bool CreateFromSource(const char* text, size_t length, const char* entryName);
    bool LoadEntryPoint(mtl::Library* library, const char* entryName);

    mtl::Function* GetFunction() const { return m_Function.Get(); }
    int32_t GetStage() const { return m_Stage; }
    // Null until named; pipelines whose fragment program this is take it as their label.
    const PlatformString* GetLabel() const { return m_Label.get(); }
    void SetLabel(const char* text);
    int32_t GetImplementationValue() const { return m_Value; }

private:
    std::unique_ptr<PlatformString> m_Label;
    mtl::Ref<mtl::Function> m_Function;
    int32_t m_Stage = 0;
};

// A program for type 23 or 24 (never null; a failed one is marked not usable).
GpuProgramMetal* CreateGpuProgramMetal(int32_t programType, const char* source, size_t length);
// Compiles a source text; an error object (also for warnings) is logged with the source line by line.
// The library may exist despite the error.
mtl::Ref<mtl::Library> MetalNewLibraryFromSource(const char* text, size_t length);
