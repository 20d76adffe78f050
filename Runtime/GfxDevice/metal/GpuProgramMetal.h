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

class GpuProgramParameters;

// One value in the program's declared data type (0 float, 1 int32, 2 bool as bytes, 3 half, 4 int16);
// count elements of a scalar or vector.
void WriteConstantValue(uint8_t* at, int32_t type, int32_t count, const float* values);
// A 4 x 4 matrix in the declared data type; 16-bit integer elements go through an unsigned conversion
// (negative values become 0).
void WriteConstantMatrix(uint8_t* at, int32_t type, const float* values);
// Writes the values of a prepared stream into a stage's sub-block (nothing when base is null); the
// position of the texture section behind them.
const uint8_t* WriteConstantParameters(uint8_t* base, const GpuProgramParameters& parameters, const uint8_t* stream);

// A program for type 23 or 24 (never null; a failed one is marked not usable).
GpuProgramMetal* CreateGpuProgramMetal(int32_t programType, const char* source, size_t length);
// Compiles a source text; an error object (also for warnings) is logged with the source line by line.
// The library may exist despite the error.
mtl::Ref<mtl::Library> MetalNewLibraryFromSource(const char* text, size_t length);
