// Variants of pass programs. A program stage holds one variant per compiled keyword combination; a
// draw asks for the variant of the keywords in force, takes the best-scoring one (every matched
// keyword +1, every unrequested keyword -16), remembers the answer per requested set, and never
// chooses a set again whose GPU program could not be made. A pass that cannot be served draws with the
// error shader and queues its shader for a rebuild.
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"

#include "Runtime/Shaders/ShaderLang/ShaderParser.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kShadowKeywordDepth = 6;
constexpr int32_t kShadowKeywordScreen = 7;
constexpr int32_t kShadowKeywordCube = 8;
constexpr int32_t kShadowKeywordNative = 11;
// A renderer no device reports: variants are made without parameters.
constexpr int32_t kRendererWithoutParameters = 15;
constexpr int32_t kOpenGLESStageCode = 6;
constexpr int32_t kMaxSelectionFailures = 10;

void DestroyVariant(ProgramVariant* variant) {
    if (IsGfxDeviceCreated()) {
        GetRealGfxDevice().DestroySubProgram(variant);
    } else {
        delete variant;
    }
}

bool Contains(const std::vector<ShaderKeywordSet>& sets, const ShaderKeywordSet& set) {
    return std::find(sets.begin(), sets.end(), set) != sets.end();
}

// Reads a compiled record front to back; every read checks the bytes left first.
class RecordReader {
public:
    RecordReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

    size_t Left() const { return static_cast<size_t>(m_End - m_Cursor); }
    bool Word(uint32_t& value) {
        if (Left() < 4) {
            return false;
        }
        value = uint32_t(m_Cursor[0]) | uint32_t(m_Cursor[1]) << 8 | uint32_t(m_Cursor[2]) << 16 |
                uint32_t(m_Cursor[3]) << 24;
        m_Cursor += 4;
        return true;
    }
    bool Signed(int32_t& value) {
        uint32_t word = 0;
        if (!Word(word)) {
            return false;
        }
        value = static_cast<int32_t>(word);
        return true;
    }
    bool Skip(size_t bytes) {
        if (Left() < bytes) {
            return false;
        }
        m_Cursor += bytes;
        return true;
    }
    // Bytes padded to a multiple of four; the pointer stays inside the record.
    bool Bytes(size_t length, const uint8_t*& data) {
        size_t padded = (length + 3) & ~size_t(3);
        if (length > Left() || padded > Left()) {
            return false;
        }
        data = m_Cursor;
        m_Cursor += padded;
        return true;
    }
    bool String(std::string& text) {
        uint32_t length = 0;
        const uint8_t* data = nullptr;
        if (!Word(length) || !Bytes(length, data)) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data), length);
        return true;
    }
    // A count whose entries (each at least `entrySize` bytes) can fit in what is left.
    bool Count(uint32_t& count, size_t entrySize) {
        return Word(count) && static_cast<uint64_t>(count) * entrySize <= Left();
    }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

bool ReadParameter(RecordReader& reader, std::vector<ParsedValueParam>& values,
                   std::vector<ParsedMatrixParam>& matrices) {
    std::string name;
    int32_t baseType = 0, rows = 0, columns = 0, isMatrix = 0, unused = 0, index = 0;
    if (!reader.String(name) || !reader.Signed(baseType) || !reader.Signed(rows) || !reader.Signed(columns) ||
        !reader.Signed(isMatrix) || !reader.Signed(unused) || !reader.Signed(index)) {
        return false;
    }
    if (isMatrix != 0) {
        matrices.push_back(ParsedMatrixParam{EngineString(name.c_str()), baseType, index, rows});
    } else {
        values.push_back(ParsedValueParam{EngineString(name.c_str()), baseType, index, columns});
    }
    return true;
}

const char* NameForMessages(const Shader* shader) {
    if (shader == nullptr) {
        return "<unknown shader>";
    }
    const std::string& current = ShaderLang::GetCurrentShaderName();
    return current.empty() ? shader->GetName() : current.c_str();
}

void AddParametersToProgram(GpuProgramParameters& parameters, const std::vector<ParsedValueParam>& values,
                            const std::vector<ParsedMatrixParam>& matrices, int32_t cbIndex,
                            dynamic_array<int32_t>* usage) {
    for (const ParsedValueParam& value : values) {
        parameters.AddVectorParam(value.name.c_str(), value.index, value.baseType, value.componentCount, cbIndex,
                                  usage);
    }
    for (const ParsedMatrixParam& matrix : matrices) {
        parameters.AddMatrixParam(matrix.name.c_str(), matrix.index, matrix.baseType, matrix.rowCount, cbIndex, usage);
    }
}

} // namespace

int32_t CurrentShaderRenderer() {
    return IsGfxDeviceCreated() ? GetRealGfxDevice().GetRenderer() : static_cast<int32_t>(kGfxRendererNull);
}

ProgramVariant::ProgramVariant(int32_t programType, const uint8_t* bytes, size_t codeSize,
                               dynamic_array<int32_t>* usage, const char* name)
    : shaderName(name != nullptr ? name : ""), propertyUsage(usage) {
    type = programType;
    // Kept zero-terminated: the back ends read text programs as C strings.
    code.reserve(codeSize + 1);
    code.assign(bytes, bytes + codeSize);
    code.push_back(0);
}

ProgramVariant::~ProgramVariant() {
    if (gpuProgram != nullptr) {
        if (IsGfxDeviceCreated()) {
            GetRealGfxDevice().DestroyGpuProgram(gpuProgram);
        } else {
            delete gpuProgram;
        }
        gpuProgram = nullptr;
    }
}

void ProgramVariant::EnsureGpuProgram() {
    // Without an API device (renderer 4) no program exists; the variant serves as it is.
    if (gpuProgram != nullptr || !IsGfxDeviceCreated() || CurrentShaderRenderer() == kGfxRendererNull) {
        return;
    }
    GfxDevice& device = GetRealGfxDevice();
    CreateGpuProgramOutput output;
    output.sourceOwner = shaderName.c_str();
    output.usedProperties = propertyUsage;
    const char* source = code.empty() ? "" : reinterpret_cast<const char*>(code.data());
    GpuProgram* program = device.CreateGpuProgram(type, source, output);
    if (program != nullptr && program->IsSupported()) {
        device.SetGpuProgramName(program, shaderName.c_str());
    }
    if (output.parameters != nullptr) {
        parameters = std::move(*output.parameters);
    }
    if (output.channelAssigns != nullptr) {
        channels = *output.channelAssigns;
        hasChannels = true;
    }
    ReleaseGpuProgramOutput(output);
    gpuProgram = program;
    if (gpuProgram != nullptr) {
        code = dynamic_array<uint8_t>(kMemShader);
        shaderName = EngineString();
    }
}

namespace ShaderLang {

Program::Program(MemoryLabel label, int32_t slot, int32_t gpuProgramID, size_t variantCount)
    : ThreadSharedObject(label), m_GpuProgramID(gpuProgramID), m_Slot(slot) {
    m_Variants.reserve(variantCount);
    m_VariantKeywords.reserve(variantCount);
}

Program::~Program() {
    for (ProgramVariant* variant : m_Variants) {
        DestroyVariant(variant);
    }
}

Program* Program::BuildVariants(const ParsedProgram& parsed, int32_t slot, int32_t gpuProgramID,
                                dynamic_array<int32_t>* propertyUsage, Shader* shader) {
    Program* program = NewShared<Program>(kMemShader, slot, gpuProgramID, parsed.subPrograms.size());
    const bool nativeShadows = CurrentShaderRenderer() == kGfxRendererNull || GetGraphicsCaps().hasNativeShadowMap;
    bool first = true;
    for (const ParsedSubProgram& subProgram : parsed.subPrograms) {
        if (subProgram.keywords.IsEnabled(kShadowKeywordNative) && !nativeShadows) {
            continue;
        }
        ProgramVariant* variant = CreateGpuProgramFromBlob(subProgram, propertyUsage, shader);
        if (variant == nullptr) {
            continue;
        }
        if (first) {
            variant->EnsureGpuProgram();
            first = false;
        }
        program->AddVariant(variant);
    }
    return program;
}

void Program::AddVariant(ProgramVariant* variant) {
    m_VariantsAdded = true;
    if (variant->gpuProgram == nullptr || variant->gpuProgram->IsSupported() ||
        CurrentShaderRenderer() == kGfxRendererNull) {
        m_Variants.push_back(variant);
        m_VariantKeywords.push_back(variant->keywords);
        m_UsesShadowKeywords = m_UsesShadowKeywords || variant->keywords.IsEnabled(kShadowKeywordDepth) ||
                               variant->keywords.IsEnabled(kShadowKeywordScreen) ||
                               variant->keywords.IsEnabled(kShadowKeywordCube);
        return;
    }
    AddKeywordSet(variant->keywords);
    delete variant;
}

void Program::AddKeywordSet(const ShaderKeywordSet& set) {
    if (!Contains(m_Failed, set)) {
        m_Failed.push_back(set);
    }
}

void Program::RemoveVariants(const std::vector<ShaderKeywordSet>& sets) {
    m_Cache.Clear();
    for (size_t i = 0; i < m_Variants.size();) {
        if (Contains(sets, m_VariantKeywords[i])) {
            DestroyVariant(m_Variants[i]);
            m_Variants[i] = m_Variants.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        } else {
            ++i;
        }
    }
}

int32_t Program::FindBestVariant(const ShaderKeywordSet& requested, const std::vector<ShaderKeywordSet>& failed) const {
    int32_t best = INT_MIN;
    int32_t result = -1;
    for (size_t i = 0; i < m_VariantKeywords.size(); ++i) {
        const ShaderKeywordSet& set = m_VariantKeywords[i];
        int32_t matched = __builtin_popcountll(set.words[0] & requested.words[0]) +
                          __builtin_popcountll(set.words[1] & requested.words[1]);
        int32_t extra = __builtin_popcountll(set.words[0] & ~requested.words[0]) +
                        __builtin_popcountll(set.words[1] & ~requested.words[1]);
        int32_t score = matched - 16 * extra;
        if (score > best && !Contains(failed, set)) {
            best = score;
            result = static_cast<int32_t>(i);
        }
    }
    return result;
}

ProgramVariant* Program::GetVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen, int32_t& status) {
    status = 0;
    chosen = requested;
    if (m_GpuProgramID == -1 && m_Variants.empty()) {
        return nullptr;
    }
    ProgramVariant* cached = nullptr;
    if (m_Cache.Find(requested, cached)) {
        if (cached != nullptr) {
            chosen = cached->keywords;
        }
        return cached;
    }
    ProgramVariant* variant = nullptr;
    int32_t index = FindBestVariant(requested, m_Failed);
    if (index >= 0) {
        variant = m_Variants[static_cast<size_t>(index)];
        chosen = variant->keywords;
        variant->EnsureGpuProgram();
        const bool failed = variant->gpuProgram == nullptr || !variant->gpuProgram->IsSupported();
        if (failed && CurrentShaderRenderer() != kGfxRendererNull) {
            AddKeywordSet(requested);
            AddKeywordSet(chosen);
            m_VariantsAdded = true;
            status = kVariantStatusRetry;
            return nullptr;
        }
    }
    m_Cache.Insert(requested, variant);
    return variant;
}

} // namespace ShaderLang

int32_t ReadSubProgramHeader(const uint8_t* begin, const uint8_t* end) {
    RecordReader reader(begin, end);
    uint32_t magic = 0, type = 0;
    if (reader.Left() < 8 || !reader.Word(magic) || magic != kSubProgramMagic || !reader.Word(type)) {
        return 0;
    }
    return static_cast<int32_t>(type);
}

std::unique_ptr<ParsedSubProgram> ReadSubProgram(const uint8_t* begin, const uint8_t* end, int32_t* typeOut) {
    RecordReader reader(begin, end);
    auto result = std::make_unique<ParsedSubProgram>();
    ParsedSubProgram& sub = *result;
    uint32_t magic = 0, type = 0, count = 0;
    if (!reader.Word(magic) || magic != kSubProgramMagic || !reader.Word(type) || !reader.Skip(12)) {
        return nullptr;
    }
    sub.gpuProgramType = static_cast<int32_t>(type);
    // Keywords: each a string of at least its length word.
    if (!reader.Count(count, 4)) {
        return nullptr;
    }
    sub.keywords.Reset();
    for (uint32_t i = 0; i < count; ++i) {
        std::string keyword;
        if (!reader.String(keyword)) {
            return nullptr;
        }
        sub.keywords.Enable(ShaderKeywordMap::GetIndex(keyword.c_str()));
    }
    uint32_t codeLength = 0;
    const uint8_t* code = nullptr;
    if (!reader.Word(codeLength) || !reader.Bytes(codeLength, code)) {
        return nullptr;
    }
    sub.text.assign(code, code + codeLength);
    uint32_t extraSourceMask = 0;
    if (!reader.Word(extraSourceMask) || !reader.Count(count, 8)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        int32_t channel = 0, target = 0;
        if (!reader.Signed(channel) || !reader.Signed(target)) {
            return nullptr;
        }
        sub.channels.Bind(channel, target);
    }
    sub.channels.sourceMap |= extraSourceMask;
    // Constant buffers: name, size and parameter count at the least.
    if (!reader.Count(count, 12)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t size = 0;
        uint32_t parameterCount = 0;
        if (!reader.String(name) || !reader.Signed(size) || !reader.Count(parameterCount, 28)) {
            return nullptr;
        }
        // The first block is the program's own; its name and size are dropped.
        std::vector<ParsedValueParam>* values = &sub.valueParams;
        std::vector<ParsedMatrixParam>* matrices = &sub.matrixParams;
        if (i > 0) {
            sub.constantBuffers.emplace_back();
            ParsedConstantBuffer& buffer = sub.constantBuffers.back();
            buffer.name = name.c_str();
            buffer.size = size;
            values = &buffer.valueParams;
            matrices = &buffer.matrixParams;
        }
        for (uint32_t p = 0; p < parameterCount; ++p) {
            if (!ReadParameter(reader, *values, *matrices)) {
                return nullptr;
            }
        }
    }
    if (!reader.Count(count, 16)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t kind = 0, index = 0;
        uint32_t extra = 0;
        if (!reader.String(name) || !reader.Signed(kind) || !reader.Signed(index) || !reader.Word(extra)) {
            return nullptr;
        }
        switch (kind) {
            case 0: {
                int32_t sampler = extra >= 0xFFFFFF00u ? -1 : static_cast<int32_t>(extra >> 8);
                sub.textureParams.push_back(
                    ParsedTextureParam{EngineString(name.c_str()), index, sampler, static_cast<int32_t>(extra & 0xFF)});
                break;
            }
            case 1:
                sub.constantBufferBindings.push_back(ParsedBufferBinding{EngineString(name.c_str()), index});
                break;
            case 2:
                sub.bufferParams.push_back(ParsedBufferParam{EngineString(name.c_str()), index});
                break;
            default:
                break;
        }
    }
    if (typeOut != nullptr) {
        *typeOut = static_cast<int32_t>(type);
    }
    return result;
}

bool CheckGpuProgramType(int32_t type, const Shader* /*shader*/) {
    return CheckGpuProgramTypeSupport(type) == 0;
}

ProgramVariant* CreateGpuProgramFromBlob(const ParsedSubProgram& subProgram, dynamic_array<int32_t>* propertyUsage,
                                         Shader* shader) {
    if (subProgram.gpuProgramIndex != -1) {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        if (shader == nullptr || !shader->GetSubProgramBytes(subProgram.gpuProgramIndex, bytes, size)) {
            std::string message =
                std::string("Failed to find expected binary shader data in '") + NameForMessages(shader) + "'.";
            ReportError(message.c_str());
        } else {
            int32_t type = ReadSubProgramHeader(bytes, bytes + size);
            if (type != 0 && !CheckGpuProgramType(type, shader)) {
                return nullptr;
            }
            if (std::unique_ptr<ParsedSubProgram> record = ReadSubProgram(bytes, bytes + size)) {
                record->gpuProgramIndex = -1;
                return CreateGpuProgramFromBlob(*record, propertyUsage, shader);
            }
            std::string message =
                std::string("Failed to load GpuProgram from binary shader data in '") + NameForMessages(shader) + "'.";
            ReportError(message.c_str());
        }
    }
    if (!CheckGpuProgramType(subProgram.gpuProgramType, shader)) {
        return nullptr;
    }
    const char* name = shader != nullptr ? NameForMessages(shader) : "";
    auto* variant = new ProgramVariant(subProgram.gpuProgramType, subProgram.text.data(), subProgram.text.size(),
                                       propertyUsage, name);
    variant->keywords = subProgram.keywords;
    if (CurrentShaderRenderer() == kRendererWithoutParameters) {
        return variant;
    }
    if (!variant->hasChannels) {
        variant->channels = subProgram.channels;
        variant->hasChannels = true;
        if (variant->channels.targetMap == 0) {
            variant->channels.Bind(kShaderChannelVertex, 0);
        }
    }
    GpuProgramParameters& parameters = variant->parameters;
    AddParametersToProgram(parameters, subProgram.valueParams, subProgram.matrixParams, -1, propertyUsage);
    for (const ParsedConstantBuffer& buffer : subProgram.constantBuffers) {
        FastPropertyName bufferName(buffer.name.c_str());
        int32_t size = (std::max(buffer.size, 0) + 15) & ~15;
        int32_t binding = -1;
        for (const ParsedBufferBinding& bind : subProgram.constantBufferBindings) {
            if (bind.name == buffer.name) {
                binding = bind.index;
                break;
            }
        }
        if (IsGfxDeviceCreated()) {
            GetRealGfxDevice().BufferHint(bufferName.index, size);
        }
        int32_t cbIndex = parameters.AddConstantBuffer(buffer.name.c_str(), size, binding);
        AddParametersToProgram(parameters, buffer.valueParams, buffer.matrixParams, cbIndex, propertyUsage);
    }
    parameters.MakeReady();
    for (const ParsedTextureParam& texture : subProgram.textureParams) {
        parameters.AddTextureParam(texture.name.c_str(), texture.textureIndex, texture.samplerIndex, texture.dimension,
                                   propertyUsage);
    }
    for (const ParsedBufferParam& buffer : subProgram.bufferParams) {
        parameters.AddBufferParam(buffer.index, buffer.name.c_str(), propertyUsage);
    }
    if (variant->gpuProgram != nullptr &&
        static_cast<int32_t>(parameters.GetTextureParams().size()) > GetGraphicsCaps().maxTextureImageUnits) {
        variant->gpuProgram->SetNotSupported(true);
    }
    return variant;
}

PassPrograms SelectPassPrograms(RuntimePass& pass, Shader* shader, const ShaderKeywordSet& requested) {
    PassPrograms result;
    int32_t failures = 0;
    bool exhausted = false;
    for (int32_t slot = 0; slot < kPassProgramSlotCount; ++slot) {
        ShaderLang::Program* program = pass.programs[slot];
        if (program == nullptr) {
            result.variants[slot] = nullptr;
            continue;
        }
        ShaderKeywordSet chosen;
        int32_t status = 0;
        ProgramVariant* variant = program->GetVariant(requested, chosen, status);
        if (status != kVariantStatusRetry) {
            result.variants[slot] = variant;
            continue;
        }
        ++failures;
        for (ShaderLang::Program* other : pass.programs) {
            if (other != nullptr) {
                other->AddKeywordSet(requested);
                other->AddKeywordSet(chosen);
                // A remembered answer for a set now refused would outlive its variant below.
                other->ClearCache();
            }
        }
        std::fill(std::begin(result.variants), std::end(result.variants), nullptr);
        if (failures < kMaxSelectionFailures) {
            slot = -1;
        } else {
            exhausted = true;
        }
    }
    if (failures > 0) {
        for (ShaderLang::Program* program : pass.programs) {
            if (program != nullptr) {
                for (const ShaderKeywordSet& set : program->GetFailedKeywordSets()) {
                    if (!Contains(pass.failedKeywordSets, set)) {
                        pass.failedKeywordSets.push_back(set);
                    }
                }
            }
        }
        for (ShaderLang::Program* program : pass.programs) {
            if (program != nullptr) {
                program->RemoveVariants(pass.failedKeywordSets);
                pass.broken = pass.broken || !program->IsUsable();
            }
        }
    }
    ProgramVariant* fragment = result.variants[kParsedProgramFragment];
    const bool noVertexOnES = result.variants[kParsedProgramVertex] == nullptr && fragment != nullptr &&
                              fragment->gpuProgram != nullptr &&
                              fragment->gpuProgram->GetStageCode() == kOpenGLESStageCode;
    if (!((failures > 0 && (pass.broken || exhausted)) || noVertexOnES)) {
        return result;
    }
    Shader* errorShader = Shader::GetErrorShader();
    RuntimeShader* errorRuntime = errorShader != nullptr ? errorShader->GetRuntimeShader() : nullptr;
    RuntimeSubShader* errorSub = errorRuntime != nullptr ? errorRuntime->GetActiveSubShader() : nullptr;
    RuntimePass* errorPass = errorSub != nullptr && !errorSub->passes.empty() ? errorSub->passes[0] : nullptr;
    for (int32_t slot = 0; slot < kPassProgramSlotCount; ++slot) {
        ShaderLang::Program* program = errorPass != nullptr ? errorPass->programs[slot] : nullptr;
        ProgramVariant* variant =
            program != nullptr && !program->GetVariants().empty() ? program->GetVariants()[0] : nullptr;
        if (variant != nullptr) {
            variant->EnsureGpuProgram();
        }
        result.variants[slot] = variant;
    }
    result.usedErrorShader = true;
    if (failures > 0) {
        Shader::QueueRebuild(shader);
    } else {
        Shader::QueueReset(shader);
    }
    return result;
}
