#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace {

// --- Lookups ---

// The values of the device this thread talks to: the real device on its own thread, else the main one,
// which on the threaded device keeps the client's copy of them.
const BuiltinShaderParamValues* DeviceBuiltins() {
    if (!IsGfxDeviceCreated()) {
        return nullptr;
    }
    return IsRealGfxDeviceThread() ? &GetRealGfxDevice().GetBuiltinParamValues()
                                   : &GetGfxDevice().GetBuiltinParamValues();
}

// The property index of a name among a sheet's values of one kind, or -1.
int32_t FindInSheet(const ShaderPropertySheet* sheet, FastPropertyName name, int32_t kind) {
    if (sheet == nullptr) {
        return -1;
    }
    for (int32_t i = sheet->GetKindBound(kind), end = sheet->GetKindBound(kind + 1); i < end; ++i) {
        if (sheet->GetName(i) == name) {
            return i;
        }
    }
    return -1;
}

// The sheet and index holding a value of the kind; code 0 or 1, or -1 when neither sheet has it.
int32_t FindInSheets(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                     int32_t kind, const ShaderPropertySheet*& sheet, int32_t& index) {
    index = FindInSheet(first, name, kind);
    if (index >= 0) {
        sheet = first;
        return 0;
    }
    index = FindInSheet(second, name, kind);
    if (index >= 0) {
        sheet = second;
        return 1;
    }
    return -1;
}

void SetSource(PropertySource* source, PropertySource value) {
    if (source != nullptr) {
        *source = value;
    }
}

PropertySource SheetSource(int32_t code, int32_t index) {
    return (uint64_t(code) << 32) | uint32_t(index);
}

// --- Stream writing ---

// Grows by doubling, so a stream written in one pass is reallocated a few times at most.
__attribute__((noinline)) void Grow(dynamic_array<uint8_t>& stream, size_t needed) {
    size_t capacity = stream.capacity() < 256 ? 256 : stream.capacity();
    while (capacity < needed) {
        capacity *= 2;
    }
    stream.reserve(capacity);
}

inline void Reserve(dynamic_array<uint8_t>& stream, size_t extra) {
    const size_t needed = stream.size() + extra;
    if (needed > stream.capacity()) {
        Grow(stream, needed);
    }
}

inline size_t Append(dynamic_array<uint8_t>& stream, const void* data, size_t size) {
    Reserve(stream, size);
    const size_t offset = stream.size();
    stream.resize_uninitialized(offset + size);
    std::memcpy(stream.data() + offset, data, size);
    return offset;
}

inline size_t AppendInt(dynamic_array<uint8_t>& stream, int32_t value) {
    return Append(stream, &value, sizeof(value));
}

void StoreInt(dynamic_array<uint8_t>& stream, size_t offset, int32_t value) {
    std::memcpy(stream.data() + offset, &value, sizeof(value));
}

bool UsesMatrixPath(const GpuProgramParameters::ValueParameter& p) {
    return p.isMatrix != 0 || p.arraySize > 1;
}

void NoteDependency(dynamic_array<GpuProgramParameters::Dependency>& list, PropertySource source, int32_t property,
                    uint64_t offset, int32_t textureIndex = 0, int32_t samplerIndex = 0) {
    const int32_t code = PropertySourceCode(source);
    if (code != 1 && code != 2 && code != 4) {
        return;
    }
    list.push_back({code == 4 ? -1 : PropertySourceIndex(source), property, offset, textureIndex, samplerIndex});
}

// Parameters are filled once the name table exists; a local name must not wait for it (the table would
// write into it later).
int32_t ResolveName(const char* name) {
    return ShaderPropertyName::IsTableInitialized() && name != nullptr ? ShaderPropertyName::GetID(name) : -1;
}

void InsertUsedProperty(dynamic_array<int32_t>* used, int32_t id) {
    if (used == nullptr || !(id == -1 || (id >= 0 && id < 0x40000000))) {
        return;
    }
    int32_t* end = used->data() + used->size();
    int32_t* at = std::lower_bound(used->data(), end, id);
    if (at != end && *at == id) {
        return;
    }
    const size_t position = static_cast<size_t>(at - used->data());
    used->push_back(id);
    std::memmove(used->data() + position + 1, used->data() + position, (used->size() - 1 - position) * sizeof(int32_t));
    (*used)[position] = id;
}

} // namespace

namespace {

// The lookup order of values: identifier -1, the device's built-ins (for a built-in identifier of the
// matching kind), the first sheet, the second, the fallback.
template <class T, class FromBuiltins, class FromSheet>
T FindValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name, int32_t kind,
            uint32_t builtinKind, PropertySource* source, const T& fallback, FromBuiltins fromBuiltins,
            FromSheet fromSheet) {
    if (name.index == -1) {
        SetSource(source, kPropertySourceNone);
        return fallback;
    }
    if (name.Kind() == builtinKind) {
        if (const BuiltinShaderParamValues* builtins = DeviceBuiltins()) {
            SetSource(source, kPropertySourceBuiltin | uint32_t(name.BuiltinIndex()));
            return fromBuiltins(*builtins, name.BuiltinIndex());
        }
    }
    const ShaderPropertySheet* sheet = nullptr;
    int32_t index = -1;
    const int32_t code = FindInSheets(first, second, name, kind, sheet, index);
    if (code >= 0) {
        SetSource(source, SheetSource(code, index));
        return fromSheet(sheet->GetValueAt(static_cast<int32_t>(sheet->GetOffset(index))));
    }
    SetSource(source, kPropertySourceDefault);
    return fallback;
}

} // namespace

float FindPropertyFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                        PropertySource* source) {
    return FindValue(
        first, second, name, kShaderPropFloat, kPropertyKindBuiltinVector, source, 0.0f,
        [](const BuiltinShaderParamValues& b, int32_t i) { return b.vectors[i].x; }, [](const float* v) { return *v; });
}

Vector4f FindPropertyVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                            PropertySource* source) {
    return FindValue(
        first, second, name, kShaderPropVector, kPropertyKindBuiltinVector, source, Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
        [](const BuiltinShaderParamValues& b, int32_t i) { return b.vectors[i]; },
        [](const float* v) { return Vector4f(v[0], v[1], v[2], v[3]); });
}

Matrix4x4f FindPropertyMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                              FastPropertyName name, PropertySource* source) {
    return FindValue(
        first, second, name, kShaderPropMatrix, kPropertyKindBuiltinMatrix, source, Matrix4x4f(),
        [](const BuiltinShaderParamValues& b, int32_t i) { return b.matrices[i]; },
        [](const float* m) {
            Matrix4x4f result;
            for (int32_t i = 0; i < 16; ++i) {
                result[i] = m[i];
            }
            return result;
        });
}

ShaderTextureValue FindPropertyTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                       FastPropertyName name, int32_t dimension, PropertySource* source) {
    const BuiltinShaderParamValues* builtins = DeviceBuiltins();
    auto builtinHolds = [builtins, dimension](int32_t id, ShaderTextureValue& out, PropertySource* src) {
        const FastPropertyName n(id);
        if (builtins == nullptr || !n.IsBuiltinTexture()) {
            return false;
        }
        const BuiltinTextureSlot& slot = builtins->textures[n.BuiltinIndex()];
        if (slot.textureID == 0 || (dimension != 5 && slot.dimension != dimension)) {
            return false;
        }
        out = slot;
        SetSource(src, kPropertySourceBuiltin | uint32_t(n.BuiltinIndex()));
        return true;
    };
    ShaderTextureValue value;
    if (name.index == -1) {
        SetSource(source, kPropertySourceNone);
        value.textureID = static_cast<int32_t>(GetDefaultTextureIDForDimension(dimension));
        value.dimension = dimension;
        return value;
    }
    if (builtinHolds(name.index, value, source)) {
        return value;
    }
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int32_t code = 0; code < 2; ++code) {
        const int32_t index = FindInSheet(sheets[code], name, kShaderPropTexture);
        if (index < 0) {
            continue;
        }
        const ShaderTextureEntry& entry =
            sheets[code]->GetTextureEntryAt(static_cast<int32_t>(sheets[code]->GetOffset(index)));
        if (entry.textureID != 0 && (dimension == 5 || entry.dimension == dimension)) {
            value = {entry.textureID, entry.dimension, entry.requiredDimension, entry.defaultTextureName};
            SetSource(source, SheetSource(code, index));
            return value;
        }
        if (builtinHolds(entry.defaultTextureName, value, source)) {
            return value;
        }
    }
    SetSource(source, kPropertySourceDefault);
    value = ShaderTextureValue();
    value.textureID = static_cast<int32_t>(GetDefaultTextureIDForDimension(dimension));
    value.dimension = dimension;
    return value;
}

int32_t FindPropertyBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                           PropertySource* source) {
    if (name.index == -1) {
        SetSource(source, kPropertySourceNone);
        return 0;
    }
    const ShaderPropertySheet* sheet = nullptr;
    int32_t index = -1;
    const int32_t code = FindInSheets(first, second, name, kShaderPropBuffer, sheet, index);
    if (code >= 0) {
        SetSource(source, SheetSource(code, index));
        return sheet->GetBufferAt(static_cast<int32_t>(sheet->GetOffset(index)));
    }
    SetSource(source, kPropertySourceDefault);
    return 0;
}

// --- Filling ---

GpuProgramParameters::ValueParameterArray& GpuProgramParameters::ListFor(int32_t cbIndex) {
    if (cbIndex >= 0 && static_cast<size_t>(cbIndex) < m_ConstantBuffers.size()) {
        return m_ConstantBuffers[static_cast<size_t>(cbIndex)].values;
    }
    return m_Values;
}

int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex) {
    ConstantBuffer buffer;
    buffer.name = ResolveName(name);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(std::move(buffer));
    m_Status = kStatusChanged;
    return static_cast<int32_t>(m_ConstantBuffers.size() - 1);
}

void GpuProgramParameters::SetLastArraySize(int32_t cbIndex, int32_t arraySize) {
    ValueParameterArray& list = ListFor(cbIndex);
    if (!list.empty()) {
        list.back().arraySize = arraySize;
    }
}

void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t type, int32_t columnCount,
                                          int32_t cbIndex, dynamic_array<int32_t>* usedProperties) {
    const FastPropertyName id(ResolveName(name));
    ListFor(cbIndex).push_back({id.index, index, 1, type, 1, static_cast<uint8_t>(columnCount), 0});
    InsertUsedProperty(usedProperties, id.index);
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t type, int32_t rowCount,
                                          int32_t cbIndex, dynamic_array<int32_t>* usedProperties) {
    const int32_t builtin = BuiltinShaderParamNames::IsBuilt() ? BuiltinShaderParamNames::FindInstanceMatrix(name) : -1;
    if (builtin >= 0) {
        BuiltinMatrixParameter& record = m_BuiltinMatrices[builtin];
        record.index = index;
        record.rowCount = static_cast<int16_t>(rowCount);
        record.columnCount = 4;
        record.constantBufferWord = 0;
        if (cbIndex >= 0 && static_cast<size_t>(cbIndex) < m_ConstantBuffers.size()) {
            const ConstantBuffer& buffer = m_ConstantBuffers[static_cast<size_t>(cbIndex)];
            record.constantBufferWord =
                static_cast<int32_t>(static_cast<uint32_t>(buffer.name) | (static_cast<uint32_t>(buffer.size) << 16));
        }
        return;
    }
    const FastPropertyName id(ResolveName(name));
    ListFor(cbIndex).push_back({id.index, index, 1, type, static_cast<uint8_t>(rowCount), 4, 1});
    InsertUsedProperty(usedProperties, id.index);
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                                           dynamic_array<int32_t>* usedProperties) {
    const FastPropertyName id(ResolveName(name));
    m_Textures.push_back({id.index, index, samplerIndex, dimension});
    InsertUsedProperty(usedProperties, id.index);
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddBufferParam(int32_t index, const char* name, dynamic_array<int32_t>* usedProperties,
                                          int32_t word2, int32_t word3) {
    const FastPropertyName id(ResolveName(name));
    const bool atIndex = IsGfxDeviceCreated() && IsOpenGLFamilyRenderer(GetRealGfxDevice().GetRenderer());
    if (atIndex && index >= 0) {
        if (m_Buffers.size() <= static_cast<size_t>(index)) {
            m_Buffers.resize(static_cast<size_t>(index) + 1, BufferParameter{-1, 0, -1, -1});
        }
        m_Buffers[static_cast<size_t>(index)] = {id.index, index, word2, word3};
    } else {
        m_Buffers.push_back({id.index, index, word2, word3});
    }
    InsertUsedProperty(usedProperties, id.index);
    m_Status = kStatusChanged;
}

void GpuProgramParameters::MakeReady() {
    if (m_Status != kStatusChanged) {
        m_Status = kStatusReady;
        return;
    }
    m_NameIndex.clear();
    auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
    auto addList = [this, &byName](ValueParameterArray& list, uint32_t number) {
        std::stable_sort(list.begin(), list.end(), byName);
        for (size_t i = 0; i < list.size(); ++i) {
            m_NameIndex.push_back(uint64_t(uint32_t(list[i].name)) | (uint64_t(number) << 32) |
                                  (uint64_t(i & 0xFFFF) << 48));
        }
    };
    addList(m_Values, kOwnList);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i) {
        addList(m_ConstantBuffers[i].values, static_cast<uint32_t>(i));
    }
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(), [](uint64_t a, uint64_t b) {
        return static_cast<int32_t>(a & 0xFFFFFFFFu) < static_cast<int32_t>(b & 0xFFFFFFFFu);
    });
    m_Status = kStatusReady;
}

const uint64_t* GpuProgramParameters::FindNameIndexEntry(int32_t name) const {
    auto at = std::lower_bound(m_NameIndex.begin(), m_NameIndex.end(), name,
                               [](uint64_t entry, int32_t id) { return static_cast<int32_t>(entry) < id; });
    return at != m_NameIndex.end() && static_cast<int32_t>(*at) == name ? &*at : nullptr;
}

// --- Preparing ---

void GpuProgramParameters::WriteValueLists(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                           dynamic_array<uint8_t>& stream, uint64_t baseOffset,
                                           Dependencies* dependencies, const ShaderPropertySheet* overriding) {
    auto writeList = [&](const ValueParameterArray& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const ValueParameter& p = list[i];
            const FastPropertyName name(p.name);
            const int32_t position = static_cast<int32_t>(i);
            PropertySource source = 0;
            if (UsesMatrixPath(p)) {
                if (overriding != nullptr && overriding->FindMatrix(name) < 0) {
                    continue;
                }
                const Matrix4x4f m = FindPropertyMatrix(first, second, name, &source);
                AppendInt(stream, position);
                const size_t at = Append(stream, &m, 64);
                if (dependencies != nullptr) {
                    NoteDependency(dependencies->matrices, source, p.name, at + baseOffset);
                }
            } else if (p.columnCount == 1) {
                if (overriding != nullptr && overriding->FindFloat(name) < 0) {
                    continue;
                }
                const float value[4] = {FindPropertyFloat(first, second, name, &source), 0.0f, 0.0f, 0.0f};
                AppendInt(stream, position);
                const size_t at = Append(stream, value, 16);
                if (dependencies != nullptr) {
                    NoteDependency(dependencies->floats, source, p.name, at + baseOffset);
                }
            } else {
                if (overriding != nullptr && overriding->FindVector(name) < 0) {
                    continue;
                }
                const Vector4f v = FindPropertyVector(first, second, name, &source);
                AppendInt(stream, position);
                const size_t at = Append(stream, &v, 16);
                if (dependencies != nullptr) {
                    NoteDependency(dependencies->vectors, source, p.name, at + baseOffset);
                }
            }
        }
        AppendInt(stream, -1);
    };
    writeList(m_Values);
    for (const ConstantBuffer& buffer : m_ConstantBuffers) {
        writeList(buffer.values);
    }
}

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                         dynamic_array<uint8_t>& stream, uint64_t baseOffset,
                                         Dependencies* dependencies, bool* usesDefaultTexture) {
    EnsureReady();
    WriteValueLists(first, second, stream, baseOffset, dependencies, nullptr);
    bool usedDefault = false;
    const size_t countAt = AppendInt(stream, 0);
    for (const TextureParameter& p : m_Textures) {
        PropertySource source = 0;
        const ShaderTextureValue value =
            FindPropertyTexture(first, second, FastPropertyName(p.name), p.dimension, &source);
        uint32_t textureID = static_cast<uint32_t>(value.textureID);
        if (textureID == 0) {
            textureID = GetDefaultTextureIDForDimension(p.dimension);
        }
        const GfxTextureBinding binding{p.index, p.samplerIndex, textureID};
        const size_t at = Append(stream, &binding, sizeof(binding));
        if (PropertySourceCode(source) == 4) {
            usedDefault = true;
        } else if (dependencies != nullptr) {
            const FastPropertyName name(p.name);
            const int32_t property =
                name.IsBuiltinTexture() ? int32_t(uint32_t(name.BuiltinIndex()) | 0xC0000000u) : p.name;
            NoteDependency(dependencies->textures, source, property, at + baseOffset, p.index, p.samplerIndex);
        }
    }
    StoreInt(stream, countAt, static_cast<int32_t>(m_Textures.size()));
    for (size_t i = 0; i < m_Buffers.size(); ++i) {
        PropertySource source = 0;
        const int32_t id = FindPropertyBuffer(first, second, FastPropertyName(m_Buffers[i].name), &source);
        AppendInt(stream, static_cast<int32_t>(i));
        const size_t at = AppendInt(stream, id);
        if (dependencies != nullptr) {
            NoteDependency(dependencies->buffers, source, m_Buffers[i].name, at + baseOffset);
        }
    }
    AppendInt(stream, -1);
    if (usesDefaultTexture != nullptr) {
        *usesDefaultTexture = usedDefault;
    }
}

void GpuProgramParameters::PrepareOverridingValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream) {
    EnsureReady();
    WriteValueLists(&sheet, nullptr, stream, 0, nullptr, &sheet);
    const size_t countAt = AppendInt(stream, 0);
    int32_t count = 0;
    for (const TextureParameter& p : m_Textures) {
        const int32_t offset = sheet.FindTexture(FastPropertyName(p.name));
        if (offset < 0) {
            continue;
        }
        const ShaderTextureEntry& entry = sheet.GetTextureEntryAt(offset);
        if (entry.textureID == 0 || (p.dimension != 5 && p.dimension != entry.dimension)) {
            continue;
        }
        const GfxTextureBinding binding{p.index, p.samplerIndex, static_cast<uint32_t>(entry.textureID)};
        Append(stream, &binding, sizeof(binding));
        ++count;
    }
    if (count > 0) {
        StoreInt(stream, countAt, count);
    }
    AppendInt(stream, -1);
}

const uint8_t* ApplyTextureSection(const uint8_t* position, GfxDevice& device, int32_t stage) {
    int32_t count = 0;
    std::memcpy(&count, position, sizeof(count));
    position += sizeof(count);
    if (count > 0) {
        // Every record of the stream is whole 32-bit words, so the bindings stay aligned.
        device.SetTextures(stage, count, reinterpret_cast<const GfxTextureBinding*>(position));
        position += sizeof(GfxTextureBinding) * size_t(count);
    }
    return position;
}
