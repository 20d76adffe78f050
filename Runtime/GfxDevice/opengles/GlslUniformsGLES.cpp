// Uniform reflection of linked GLSL programs into their parameter records, and the per-draw upload of
// prepared value streams, with a per-location cache so that unchanged scalars and vectors cost no call.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

GLApiGLES& Api() {
    return *GetCurrentGLApi();
}

constexpr int32_t kBuiltinGlslNameCount = 17;
struct BuiltinGlslName {
    std::string glsl;
    std::string engine;
};
BuiltinGlslName gBuiltinNames[kBuiltinGlslNameCount];
std::once_flag gBuiltinNamesOnce;

constexpr int32_t kMaxUniformName = 1024;
constexpr int32_t kMaxArraySize = 99;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::string ElementName(const std::string& base, int32_t index, bool brackets) {
    return brackets ? base + "[" + std::to_string(index) + "]" : base + std::to_string(index);
}

int32_t Location(uint32_t program, const std::string& name) {
    return Api().glGetUniformLocation(program, name.c_str());
}

// Uniforms of a program kind apart from values: counters wait for the storage block of their name.
struct PendingCounter {
    std::string name;
    int32_t binding;
    int32_t offset;
};

struct ValueKind {
    int32_t baseType; // -1: not a value
    int32_t columns;
};

ValueKind ValueKindOf(uint32_t type) {
    switch (type) {
        case GL_FLOAT:
            return {0, 1};
        case GL_FLOAT_VEC2:
            return {0, 2};
        case GL_FLOAT_VEC3:
            return {0, 3};
        case GL_FLOAT_VEC4:
            return {0, 4};
        case GL_INT:
            return {1, 1};
        case GL_INT_VEC2:
            return {1, 2};
        case GL_INT_VEC3:
            return {1, 3};
        case GL_INT_VEC4:
            return {1, 4};
        case GL_UNSIGNED_INT:
            return {5, 1};
        case GL_UNSIGNED_INT_VEC2:
            return {5, 2};
        case GL_UNSIGNED_INT_VEC3:
            return {5, 3};
        case GL_UNSIGNED_INT_VEC4:
            return {5, 4};
        case GL_BOOL:
            return {2, 1};
        case GL_BOOL_VEC2:
            return {2, 2};
        case GL_BOOL_VEC3:
            return {2, 3};
        case GL_BOOL_VEC4:
            return {2, 4};
        default:
            return {-1, 0};
    }
}

// 2D, 3D or cube sampler dimension; 0 for the sampler kinds that are not entered.
int32_t SamplerDimension(uint32_t type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
            return 2;
        case GL_SAMPLER_3D:
        case GL_INT_SAMPLER_3D:
        case GL_UNSIGNED_INT_SAMPLER_3D:
            return 3;
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_INT_SAMPLER_CUBE:
        case GL_UNSIGNED_INT_SAMPLER_CUBE:
            return 4;
        default:
            return 0;
    }
}

bool IsImageType(uint32_t type) {
    switch (type) {
        case GL_IMAGE_2D:
        case GL_IMAGE_3D:
        case GL_IMAGE_CUBE:
        case GL_IMAGE_2D_ARRAY:
        case GL_INT_IMAGE_2D:
        case GL_INT_IMAGE_3D:
        case GL_INT_IMAGE_CUBE:
        case GL_INT_IMAGE_2D_ARRAY:
        case GL_UNSIGNED_INT_IMAGE_2D:
        case GL_UNSIGNED_INT_IMAGE_3D:
        case GL_UNSIGNED_INT_IMAGE_CUBE:
        case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
            return true;
        default:
            return false;
    }
}

int32_t ResolvedName(const char* name) {
    return ShaderPropertyName::IsTableInitialized() ? ShaderPropertyName::GetID(name) : -1;
}

void AddGlslValueUniform(int32_t baseType, uint32_t program, int32_t columns, int32_t location, int32_t arraySize,
                         int32_t block, const char* engineName, const std::string& glName, size_t suffix,
                         GpuProgramParameters& parameters, dynamic_array<int32_t>* used) {
    if (arraySize <= 1) {
        parameters.AddVectorParam(engineName, location, baseType, columns, block, used);
        return;
    }
    const std::string base = glName.substr(0, suffix);
    const int32_t first = Location(program, base);
    parameters.AddVectorParam(base.c_str(), first >= 0 ? first : location, baseType, 0, block, used);
    for (int32_t i = 0; i < arraySize; ++i) {
        // Block members lie 16 bytes apart.
        const int32_t at = first >= 0 ? Location(program, ElementName(base, i, true)) : location + 16 * i;
        parameters.AddVectorParam(ElementName(base, i, false).c_str(), at, baseType, columns, block, used);
    }
}

void AddGlslMatrixUniform(uint32_t program, int32_t rows, int32_t location, int32_t arraySize, int32_t block,
                          const char* engineName, const std::string& glName, size_t suffix,
                          GpuProgramParameters& parameters, dynamic_array<int32_t>* used) {
    if (arraySize < 2) {
        parameters.AddMatrixParam(engineName, location, 0, rows, block, used);
        return;
    }
    const std::string base = glName.substr(0, suffix);
    for (int32_t i = 0; i < arraySize; ++i) {
        parameters.AddMatrixParam(ElementName(base, i, false).c_str(), Location(program, ElementName(base, i, true)), 0,
                                  rows, block, used);
    }
}

// baseType: 0 float, 5 unsigned, any other integer (int, bool).
void SetCachedUniform(UniformValueCacheGLES& cache, int32_t baseType, int32_t location, const uint32_t* words,
                      int32_t n) {
    // Block members of a device that does not use uniform buffers have no location.
    if (location < 0) {
        return;
    }
    if (location < cache.count) {
        uint32_t* entry = cache.entries + size_t(location) * 4;
        if (std::memcmp(entry, words, size_t(n) * 4) == 0) {
            return;
        }
        std::memcpy(entry, words, size_t(n) * 4);
    }
    GLApiGLES& api = Api();
    if (baseType == 5) {
        // Unsigned uniforms take only the unsigned calls; negative values become 0.
        GLuint values[4] = {};
        for (int32_t i = 0; i < n; ++i) {
            float value = 0.0f;
            std::memcpy(&value, words + i, 4);
            values[i] = value > 0.0f ? static_cast<GLuint>(value) : 0u;
        }
        switch (n) {
            case 1:
                api.glUniform1uiv(location, 1, values);
                break;
            case 2:
                api.glUniform2uiv(location, 1, values);
                break;
            case 3:
                api.glUniform3uiv(location, 1, values);
                break;
            default:
                api.glUniform4uiv(location, 1, values);
                break;
        }
        return;
    }
    if (baseType != 0) {
        GLint values[4] = {};
        for (int32_t i = 0; i < n; ++i) {
            float value = 0.0f;
            std::memcpy(&value, words + i, 4);
            values[i] = static_cast<GLint>(value);
        }
        switch (n) {
            case 1:
                api.glUniform1iv(location, 1, values);
                break;
            case 2:
                api.glUniform2iv(location, 1, values);
                break;
            case 3:
                api.glUniform3iv(location, 1, values);
                break;
            default:
                api.glUniform4iv(location, 1, values);
                break;
        }
        return;
    }
    const auto* values = reinterpret_cast<const GLfloat*>(words);
    switch (n) {
        case 1:
            api.glUniform1fv(location, 1, values);
            break;
        case 2:
            api.glUniform2fv(location, 1, values);
            break;
        case 3:
            api.glUniform3fv(location, 1, values);
            break;
        default:
            api.glUniform4fv(location, 1, values);
            break;
    }
}

int32_t ReadInt(const uint8_t*& position) {
    int32_t value = 0;
    std::memcpy(&value, position, 4);
    position += 4;
    return value;
}

bool UsesMatrixData(const GpuProgramParameters::ValueParameter& p) {
    return p.isMatrix != 0 || p.arraySize != 1;
}

} // namespace

void InitBuiltinGlslNameTable() {
    std::call_once(gBuiltinNamesOnce, [] {
        int32_t at = 0;
        const char* members[4][2] = {{"diffuse", "direv_LightColor"},
                                     {"position", "direv_LightPosition"},
                                     {"spotDirection", "direv_SpotDirection"},
                                     {"atten", "direv_LightAtten"}};
        for (const auto& member : members) {
            for (int32_t light = 0; light < 4; ++light) {
                gBuiltinNames[at].glsl = "_glesLightSource[" + std::to_string(light) + "]." + member[0];
                gBuiltinNames[at].engine = member[1] + std::to_string(light);
                ++at;
            }
        }
        gBuiltinNames[at].glsl = "_glesLightModel.ambient";
        gBuiltinNames[at].engine = "glstate_lightmodel_ambient";
    });
}

const char* TranslateBuiltinGlslName(const char* glslName) {
    InitBuiltinGlslNameTable();
    for (const BuiltinGlslName& entry : gBuiltinNames) {
        if (entry.glsl == glslName) {
            return entry.engine.c_str();
        }
    }
    if (StartsWith(glslName, "hlslcc_zcmp")) {
        return glslName + 11;
    }
    return nullptr;
}

void ReflectGlslUniforms(uint32_t program, GpuProgramParameters& parameters, dynamic_array<int32_t>* used) {
    GLApiGLES& api = Api();
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    char name[kMaxUniformName];
    if (caps.useUniformBuffers) {
        GLint blocks = 0;
        api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i) {
            GLsizei length = 0;
            api.glGetActiveUniformBlockName(program, static_cast<GLuint>(i), kMaxUniformName, &length, name);
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            parameters.AddConstantBuffer(name, size, i);
            api.glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
    }
    // Atomic counter buffer bindings, by buffer index.
    dynamic_array<int32_t>& counterBindings = parameters.backendList1;
    if (caps.hasComputeShader) {
        counterBindings.clear();
        GLint buffers = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
        for (GLint i = 0; i < buffers; ++i) {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = 0;
            api.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1,
                                       nullptr, &binding);
            counterBindings.push_back(binding);
        }
    }
    std::vector<PendingCounter> counters;
    GLint uniforms = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i) {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        api.glGetActiveUniform(program, static_cast<GLuint>(i), kMaxUniformName, &length, &arraySize, &type, name);
        if (StartsWith(name, "gl_")) {
            continue;
        }
        const char* builtin = TranslateBuiltinGlslName(name);
        std::string builtinName = builtin != nullptr ? builtin : "";
        GLint location = api.glGetUniformLocation(program, name);
        GLint block = -1;
        if (location == -1 && caps.useUniformBuffers) {
            const GLuint index = static_cast<GLuint>(i);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            if (block < 0 && caps.hasComputeShader) {
                const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
                api.glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &block);
            }
        }
        bool bracketed = false;
        if (IsArrayUniformName(name, length, arraySize, &bracketed) && arraySize > kMaxArraySize) {
            ReportError("GLSL: array sizes larger than 99 not supported");
            arraySize = kMaxArraySize;
        }
        std::string glName(name, static_cast<size_t>(length));
        size_t suffix = glName.size();
        if (bracketed) {
            suffix = glName.size() - 3;
            glName = glName.substr(0, suffix) + "0";
        }
        const char* engineName = builtin != nullptr ? builtinName.c_str() : glName.c_str();
        const ValueKind kind = ValueKindOf(type);
        if (kind.baseType >= 0) {
            AddGlslValueUniform(kind.baseType, program, kind.columns, location, arraySize, block, engineName, glName,
                                suffix, parameters, used);
        } else if (type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4) {
            AddGlslMatrixUniform(program, type == GL_FLOAT_MAT3 ? 3 : 4, location, arraySize, block, engineName, glName,
                                 suffix, parameters, used);
        } else if (const int32_t dimension = SamplerDimension(type); dimension != 0) {
            const int32_t unit = static_cast<int32_t>(parameters.GetTextureParams().size());
            api.glUniform1i(location, unit);
            parameters.AddTextureParam(engineName, unit, -1, dimension, used);
        } else if (IsImageType(type)) {
            GLint unit = 0;
            api.glGetUniformiv(program, location, &unit);
            // Images: (property name, image unit) pairs.
            parameters.backendList2.push_back(ResolvedName(glName.c_str()));
            parameters.backendList2.push_back(unit);
        } else if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER && caps.hasComputeShader) {
            constexpr size_t kSuffix = 8; // "_counter"
            if (glName.size() >= 9 && glName.compare(glName.size() - kSuffix, kSuffix, "_counter") == 0) {
                const int32_t binding =
                    block >= 0 && static_cast<size_t>(block) < counterBindings.size() ? counterBindings[block] : -1;
                counters.push_back({glName.substr(0, glName.size() - kSuffix), binding, location});
            }
        }
    }
    if (!caps.hasComputeShader) {
        return;
    }
    struct StorageBlock {
        std::string name;
        int32_t counterBinding;
        int32_t counterOffset;
    };
    std::map<int32_t, StorageBlock> byBinding;
    GLint storageBlocks = 0;
    api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &storageBlocks);
    for (GLint i = 0; i < storageBlocks; ++i) {
        GLsizei length = 0;
        api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kMaxUniformName, &length,
                                     name);
        const GLenum property = GL_BUFFER_BINDING;
        GLint binding = 0;
        api.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1, nullptr,
                                   &binding);
        StorageBlock entry{name, -1, 0};
        for (auto counter = counters.begin(); counter != counters.end(); ++counter) {
            if (ResolvedName(counter->name.c_str()) == ResolvedName(name)) {
                entry.counterBinding = counter->binding;
                entry.counterOffset = counter->offset;
                counters.erase(counter);
                break;
            }
        }
        byBinding[binding] = entry;
    }
    for (const auto& [binding, entry] : byBinding) {
        parameters.AddBufferParam(binding, entry.name.c_str(), used, entry.counterBinding, entry.counterOffset);
    }
    for (const PendingCounter& counter : counters) {
        parameters.AddBufferParam(-1, counter.name.c_str(), used, counter.binding, counter.offset);
    }
}

void FinishGlslProgramParameters(GlslGpuProgramGLES& program, GpuProgramParameters& parameters,
                                 dynamic_array<int32_t>* used) {
    if (program.GetProgramName() == 0) {
        return;
    }
    if (DeviceStateGLES* state = GetCurrentDeviceStateGLES()) {
        SetProgramOnDevice(*state, program.GetProgramName(), program.IsTessellated(), program.GetPatchSize());
    }
    ReflectGlslUniforms(program.GetProgramName(), parameters, used);
    GfxDevice& device = GetRealGfxDevice();
    for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers()) {
        device.BufferHint(block.name, block.size);
    }
    parameters.MakeReady();
}

void InitUniformValueCache(UniformValueCacheGLES& cache, const GpuProgramParameters& parameters) {
    FreeUniformValueCache(cache);
    int32_t largest = -1;
    for (const GpuProgramParameters::ValueParameter& p : parameters.GetValueParams()) {
        if (p.rowCount == 1 && p.arraySize == 1 && p.index > largest) {
            largest = p.index;
        }
    }
    if (largest < 0) {
        return;
    }
    cache.count = largest + 1;
    const size_t bytes = size_t(cache.count) * 16;
    cache.entries = static_cast<uint32_t*>(ENGINE_MALLOC_ALIGNED(kMemShader, bytes, 16));
    std::memset(cache.entries, 0xFF, bytes);
}

void FreeUniformValueCache(UniformValueCacheGLES& cache) {
    if (cache.entries != nullptr) {
        ENGINE_FREE(kMemShader, cache.entries);
    }
    cache.entries = nullptr;
    cache.count = 0;
}

void SetCachedUniform1(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words) {
    SetCachedUniform(cache, isInteger ? 1 : 0, location, words, 1);
}
void SetCachedUniform2(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words) {
    SetCachedUniform(cache, isInteger ? 1 : 0, location, words, 2);
}
void SetCachedUniform3(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words) {
    SetCachedUniform(cache, isInteger ? 1 : 0, location, words, 3);
}
void SetCachedUniform4(UniformValueCacheGLES& cache, bool isInteger, int32_t location, const uint32_t* words) {
    SetCachedUniform(cache, isInteger ? 1 : 0, location, words, 4);
}

void ApplyGlslProgramParameters(GlslGpuProgramGLES& program, const GpuProgramParameters& parameters,
                                const uint8_t* stream) {
    if (program.GetProgramName() == 0 || stream == nullptr) {
        return;
    }
    DeviceStateGLES* state = GetCurrentDeviceStateGLES();
    SetProgramOnDevice(*state, program.GetProgramName(), program.IsTessellated(), program.GetPatchSize());
    GLApiGLES& api = *state->api;
    UniformValueCacheGLES& cache = program.GetUniformCache();
    const GpuProgramParameters::ValueParameterArray& values = parameters.GetValueParams();
    const uint8_t* at = stream;
    for (int32_t index = ReadInt(at); index != -1; index = ReadInt(at)) {
        const GpuProgramParameters::ValueParameter& p = values[static_cast<size_t>(index)];
        if (!UsesMatrixData(p)) {
            uint32_t words[4];
            std::memcpy(words, at, 16);
            at += 16;
            // Column count 0 is the whole-array entry: its elements carry the values.
            if (p.columnCount >= 1 && p.columnCount <= 4) {
                SetCachedUniform(cache, p.type, p.index, words, p.columnCount);
            }
            continue;
        }
        float matrix[16];
        std::memcpy(matrix, at, 64);
        at += 64;
        if (p.index < 0) {
            continue;
        }
        if (p.rowCount == 3) {
            const float upper[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                    matrix[6], matrix[8], matrix[9], matrix[10]};
            api.glUniformMatrix3fv(p.index, 1, GL_FALSE, upper);
        } else {
            api.glUniformMatrix4fv(p.index, 1, GL_FALSE, matrix);
        }
    }
    // Members of uniform blocks go into the CPU copies of the device's constant buffers, uploaded before
    // the next draw.
    auto& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    UniformBufferSetGLES& buffers = device.GetConstantBuffers();
    for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers()) {
        const uint32_t entry = buffers.Find(block.name, block.bindIndex, block.size);
        for (int32_t index = ReadInt(at); index != -1; index = ReadInt(at)) {
            const GpuProgramParameters::ValueParameter& p = block.values[static_cast<size_t>(index)];
            const bool matrix = UsesMatrixData(p);
            const size_t bytes = matrix ? (p.rowCount == 3 ? 48 : 64) : size_t(p.columnCount) * 4;
            if (entry != 0xFFFFFFFFu && p.index >= 0 && bytes != 0 &&
                static_cast<size_t>(p.index) + bytes <= static_cast<size_t>(block.size)) {
                buffers.SetData(entry, static_cast<size_t>(p.index), at, bytes);
            }
            at += matrix ? 64 : 16;
        }
    }
    at = ApplyTextureSection(at, device, kShaderStageVertex);
    // Compute buffers for the storage blocks: (parameter index, buffer id) until -1.
    const std::vector<GpuProgramParameters::BufferParameter>& storage = parameters.GetBufferParams();
    for (int32_t index = ReadInt(at); index != -1; index = ReadInt(at)) {
        const int32_t id = ReadInt(at);
        if (id != 0 && id != -1 && static_cast<size_t>(index) < storage.size()) {
            const GpuProgramParameters::BufferParameter& p = storage[static_cast<size_t>(index)];
            device.BindComputeBufferForDraw(static_cast<ComputeBufferID>(id), p.index, p.word2, p.word3);
        }
    }
}
