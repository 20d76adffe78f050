#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>

class GLApiGLES;
struct DeviceStateGLES;

// The last value sent to each uniform location (16 bytes per location; every byte starts as 0xFF).
struct UniformValueCacheGLES {
    uint32_t* entries = nullptr; // 4 words per location
    int32_t count = 0;
};

// Stage slots of a program: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain (0 unused).
enum GlslStageSlot : int32_t {
    kGlslSlotVertex = 1,
    kGlslSlotFragment = 2,
    kGlslSlotGeometry = 3,
    kGlslSlotHull = 4,
    kGlslSlotDomain = 5,
    kGlslSlotCount = 6,
};

// One shader pass variant as a linked GLSL program. The text holds every stage: text shared by all
// of them and "#ifdef VERTEX" (FRAGMENT, GEOMETRY, HULL, DOMAIN) blocks that one stage sees. Always
// compiled from source on the thread that owns the GL context.
class GlslGpuProgramGLES final : public GpuProgram {
public:
    static constexpr int32_t kStageCode = 6;

    GlslGpuProgramGLES();
    ~GlslGpuProgramGLES() override;

    // Uniform upload goes through ApplyGlslProgramParameters.
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}

    // Splits the text into its stages and builds the program.
    bool Create(const char* text, size_t length, ChannelAssigns& channels);
    bool CompileAndLink(const EngineString& vertex, const EngineString& fragment, const EngineString& geometry,
                        const EngineString& hull, const EngineString& domain, ChannelAssigns& channels);

    uint32_t GetProgramName() const { return m_Program; }
    bool HasStage(int32_t slot) const { return slot > 0 && slot < kGlslSlotCount && m_Present[slot] != 0; }
    bool IsTessellated() const { return HasStage(kGlslSlotHull) || HasStage(kGlslSlotDomain); }
    int32_t GetPatchSize() const { return m_PatchSize; }
    // The engine topology the geometry stage consumes (0 triangles, 1 strip, 3 lines, 4 line strip, 5 points).
    int32_t GetGeometryInputPrimitive() const { return m_GeometryInput; }
    uint32_t GetShaderName(int32_t slot) const { return m_Shaders[slot]; }
    UniformValueCacheGLES& GetUniformCache() { return m_Cache; }

private:
    UniformValueCacheGLES m_Cache;
    uint32_t m_Shaders[kGlslSlotCount] = {};
    uint8_t m_Present[kGlslSlotCount] = {};
    uint32_t m_Program = 0;
    int32_t m_GeometryInput = 0;
    int32_t m_PatchSize = 0;
};

// Never null: a program that failed keeps its failure flag (IsSupported false). An empty text gives an
// empty program that reports itself supported and draws nothing.
GlslGpuProgramGLES* CreateGlslGpuProgramGLES(const char* text, CreateGpuProgramOutput& output);

// The vertex-attribute binding of the built-in attribute table; false when an input needs a location
// the device lacks (later inputs are then not bound).
bool BindVertexAttributeLocations(const char* vertexSource, ChannelAssigns& channels, uint32_t program);
uint32_t CompileFragmentShaderGLES(const EngineString& source);
// With an Adreno GPU: out = source with "#define DIREV_ADRENO_ES3 1\n" after its leading preprocessor
// lines, and true; otherwise out is untouched and the answer false.
bool InsertAdrenoDefine(const EngineString& source, EngineString& out);
// header = leading white space and preprocessor lines, body = the rest.
void SplitPreprocessorHeader(const EngineString& source, EngineString& header, EngineString& body);

// --- Uniforms ---

// Fixed-function lighting state names of hand-written GLSL, mapped to engine property names.
void InitBuiltinGlslNameTable();
// The engine property name of a GLSL built-in (or "hlslcc_zcmp" name), else null.
const char* TranslateBuiltinGlslName(const char* glslName);
// Enters the program's uniforms, samplers, blocks, images, counters and storage blocks; the program
// must be current (sampler units are set here).
void ReflectGlslUniforms(uint32_t program, GpuProgramParameters& parameters, dynamic_array<int32_t>* usedProperties);
void FinishGlslProgramParameters(GlslGpuProgramGLES& program, GpuProgramParameters& parameters,
                                 dynamic_array<int32_t>* usedProperties);
void InitUniformValueCache(UniformValueCacheGLES& cache, const GpuProgramParameters& parameters);
void FreeUniformValueCache(UniformValueCacheGLES& cache);
// Uploads a prepared value stream (GpuProgramParameters::PrepareValues) to the program: values, then
// the textures through the device, then the buffers.
void ApplyGlslProgramParameters(GlslGpuProgramGLES& program, const GpuProgramParameters& parameters,
                                const uint8_t* stream);
// Send N words to a location unless the cache holds them already; location -1 sends nothing.
void SetCachedUniform1(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words);
void SetCachedUniform2(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words);
void SetCachedUniform3(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words);
void SetCachedUniform4(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words);
