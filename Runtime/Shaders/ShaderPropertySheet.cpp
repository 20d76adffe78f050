#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <cmath>
#include <cstring>

float GammaToLinearSpace(float value) {
    if (value <= 0.04045f) {
        return value / 12.92f;
    }
    if (value < 1.0f) {
        return powf((value + 0.055f) / 1.055f, 2.4f);
    }
    if (value == 1.0f) {
        return 1.0f;
    }
    return powf(value, 2.2f);
}

float LinearToGammaSpace(float value) {
    if (value <= 0.0f) {
        return 0.0f;
    }
    if (value <= 0.0031308f) {
        return value * 12.92f;
    }
    if (value < 1.0f) {
        return powf(value, 0.4166667f) * 1.055f - 0.055f;
    }
    if (value == 1.0f) {
        return 1.0f;
    }
    return powf(value, 0.45454547f);
}

Vector4f GetTextureHDRDecodeValues(int32_t decodeKind, bool linear) {
    switch (decodeKind) {
        case 1:
        case 7:
            return linear ? Vector4f(4.5947938f, 0.01f, 0.0f, 0.0f) : Vector4f(2.0f, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5:
            return linear ? Vector4f(34.493242f, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
        case 4:
            return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

namespace {

bool IsLinear() {
    return GetActiveColorSpace() == 1;
}

constexpr size_t kKindValueSize[kShaderPropKindCount] = {4, 16, 64, sizeof(ShaderTextureEntry), 4};

template <typename T>
void InsertAt(dynamic_array<T>& array, size_t index, T value) {
    array.push_back(value);
    T* data = array.data();
    std::memmove(static_cast<void*>(data + index + 1), data + index, (array.size() - 1 - index) * sizeof(T));
    data[index] = value;
}

// Storage borrowed from a flat block is never written: give the array fresh storage of its own.
template <typename T>
void DropBorrowed(dynamic_array<T>& array) {
    if (!array.owns_data()) {
        array = dynamic_array<T>(array.label());
    }
}

template <typename T>
void EmptyArray(dynamic_array<T>& array, bool keepStorage) {
    if (keepStorage && array.owns_data()) {
        array.clear();
    } else {
        array = dynamic_array<T>(array.label());
    }
}

size_t Pad4(size_t n) {
    return (n + 3) & ~size_t(3);
}

const char* DimensionName(int32_t dimension) {
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "NONE";
}

} // namespace

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : ThreadSharedObject(label), m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label) {}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& source)
    : ShaderPropertySheet(label) {
    CopyFrom(source);
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source) {
    if (&source == this) {
        return;
    }
    std::memcpy(m_KindBounds, source.m_KindBounds, sizeof(m_KindBounds));
    DropBorrowed(m_Names);
    DropBorrowed(m_Offsets);
    DropBorrowed(m_Flags);
    DropBorrowed(m_Values);
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Offsets.assign(source.m_Offsets.begin(), source.m_Offsets.end());
    m_Flags.assign(source.m_Flags.begin(), source.m_Flags.end());
    m_Values.assign(source.m_Values.begin(), source.m_Values.end());
    m_Hash = source.m_Hash;
}

void ShaderPropertySheet::Clear(bool keepStorage) {
    std::memset(m_KindBounds, 0, sizeof(m_KindBounds));
    EmptyArray(m_Names, keepStorage);
    EmptyArray(m_Offsets, keepStorage);
    EmptyArray(m_Flags, keepStorage);
    EmptyArray(m_Values, keepStorage);
    m_Hash = 0;
}

void ShaderPropertySheet::Reserve(size_t count) {
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

bool ShaderPropertySheet::HasProperty(FastPropertyName name) const {
    for (int32_t i = 0, end = GetPropertyCount(); i < end; ++i) {
        if (m_Names[i] == name.index) {
            return true;
        }
    }
    return false;
}

int32_t ShaderPropertySheet::FindIndex(FastPropertyName name, int32_t kind) const {
    for (int32_t i = m_KindBounds[kind], end = m_KindBounds[kind + 1]; i < end; ++i) {
        if (m_Names[i] == name.index) {
            return i;
        }
    }
    return -1;
}

int32_t ShaderPropertySheet::AddNewProperty(FastPropertyName name, int32_t kind, size_t valueSize, uint8_t flags) {
    VESPRIN_ASSERT(kind >= 0 && kind < kShaderPropKindCount, "property kind %d out of range", kind);
    auto index = static_cast<size_t>(m_KindBounds[kind + 1]);
    auto offset = static_cast<uint32_t>(m_Values.size());
    InsertAt(m_Names, index, name.index);
    InsertAt(m_Offsets, index, offset);
    InsertAt(m_Flags, index, flags);
    for (int32_t k = kind + 1; k <= kShaderPropKindCount; ++k) {
        ++m_KindBounds[k];
    }
    // The value buffer grows to exactly what it needs; offsets given out stay valid.
    m_Values.reserve(m_Values.size() + valueSize);
    m_Values.resize_initialized(m_Values.size() + valueSize, 0);
    return static_cast<int32_t>(offset);
}

int32_t ShaderPropertySheet::FindOrAddFlagged(FastPropertyName name, int32_t kind, size_t size, uint8_t gamma) {
    int32_t index = FindIndex(name, kind);
    if (index >= 0) {
        if (gamma != 0) {
            m_Flags[static_cast<size_t>(index)] |= kShaderPropFlagGamma;
        }
        return index;
    }
    AddNewProperty(name, kind, size, gamma);
    return m_KindBounds[kind + 1] - 1;
}

void ShaderPropertySheet::SetFloat(FastPropertyName name, uint8_t gamma, float value) {
    int32_t index = FindOrAddFlagged(name, kShaderPropFloat, 4, gamma);
    if ((m_Flags[static_cast<size_t>(index)] & kShaderPropFlagGamma) != 0 && IsLinear()) {
        value = GammaToLinearSpace(value);
    }
    *ValueAt(static_cast<int32_t>(m_Offsets[static_cast<size_t>(index)])) = value;
}

void ShaderPropertySheet::SetVector(FastPropertyName name, const Vector4f& value, uint8_t gamma) {
    int32_t index = FindOrAddFlagged(name, kShaderPropVector, 16, gamma);
    Vector4f stored = value;
    if ((m_Flags[static_cast<size_t>(index)] & kShaderPropFlagGamma) != 0 && IsLinear()) {
        stored.x = GammaToLinearSpace(stored.x);
        stored.y = GammaToLinearSpace(stored.y);
        stored.z = GammaToLinearSpace(stored.z);
    }
    StoreVector(static_cast<int32_t>(m_Offsets[static_cast<size_t>(index)]), stored);
}

void ShaderPropertySheet::SetVectorComponent(FastPropertyName name, int32_t component, const Vector4f& initial,
                                             uint8_t gamma, float value) {
    VESPRIN_ASSERT(component >= 0 && component < 4, "vector component %d out of range", component);
    if (component < 0 || component > 3) {
        return;
    }
    int32_t index = FindIndex(name, kShaderPropVector);
    if (index < 0) {
        int32_t offset = AddNewProperty(name, kShaderPropVector, 16, gamma);
        Vector4f start = initial;
        if (gamma != 0 && IsLinear()) {
            start.x = GammaToLinearSpace(start.x);
            start.y = GammaToLinearSpace(start.y);
            start.z = GammaToLinearSpace(start.z);
        }
        StoreVector(offset, start);
        index = m_KindBounds[kShaderPropVector + 1] - 1;
    } else if (gamma != 0) {
        m_Flags[static_cast<size_t>(index)] |= kShaderPropFlagGamma;
    }
    if ((m_Flags[static_cast<size_t>(index)] & kShaderPropFlagGamma) != 0 && IsLinear()) {
        value = GammaToLinearSpace(value);
    }
    ValueAt(static_cast<int32_t>(m_Offsets[static_cast<size_t>(index)]))[component] = value;
}

int32_t ShaderPropertySheet::SetMatrix(FastPropertyName name, const float* matrix16) {
    int32_t offset = FindMatrix(name);
    if (offset < 0) {
        offset = AddNewProperty(name, kShaderPropMatrix, 64, 0);
    }
    std::memcpy(ValueAt(offset), matrix16, 64);
    return offset;
}

void ShaderPropertySheet::StoreVector(int32_t offset, const Vector4f& value) {
    std::memcpy(ValueAt(offset), &value, sizeof(Vector4f));
}

int32_t ShaderPropertySheet::FindOrAddAuxiliaryVector(FastPropertyName textureName, const char* suffix) {
    TempString text(ShaderPropertyName::GetName(textureName.index));
    text += suffix;
    FastPropertyName name(ShaderPropertyName::GetID(text.c_str()));
    int32_t index = FindIndex(name, kShaderPropVector);
    if (index >= 0) {
        m_Flags[static_cast<size_t>(index)] |= kShaderPropFlagAuxiliary;
        return static_cast<int32_t>(m_Offsets[static_cast<size_t>(index)]);
    }
    return AddNewProperty(name, kShaderPropVector, 16, kShaderPropFlagAuxiliary);
}

int32_t ShaderPropertySheet::AddTextureProperty(FastPropertyName name, const ShaderTextureDeclaration* declaration) {
    int32_t required = 5;
    int32_t defaultName = -1;
    if (declaration != nullptr) {
        required = declaration->dimension;
        if (declaration->defaultTextureName != nullptr && declaration->defaultTextureName[0] != '\0') {
            defaultName = ShaderPropertyName::GetID(declaration->defaultTextureName);
        }
    }
    int32_t st = FindOrAddAuxiliaryVector(name, "_ST");
    StoreVector(st, Vector4f(1, 1, 0, 0));
    int32_t texelSize = FindOrAddAuxiliaryVector(name, "_TexelSize");
    StoreVector(texelSize, Vector4f(1, 1, 1, 1));
    int32_t hdr = FindOrAddAuxiliaryVector(name, "_HDR");
    StoreVector(hdr, GetTextureHDRDecodeValues(0, false));
    int32_t offset = AddNewProperty(name, kShaderPropTexture, sizeof(ShaderTextureEntry), 0);
    EntryAt(offset) = {0, 0, required, defaultName, st, texelSize, hdr};
    return offset;
}

int32_t ShaderPropertySheet::FindOrAddTexture(FastPropertyName name) {
    int32_t offset = FindTexture(name);
    return offset >= 0 ? offset : AddTextureProperty(name, nullptr);
}

int32_t ShaderPropertySheet::EnsureAuxiliary(int32_t entryOffset, FastPropertyName name,
                                             int32_t ShaderTextureEntry::*field, const char* suffix) {
    int32_t offset = EntryAt(entryOffset).*field;
    if (offset < 0) {
        // Adding the vector may move the value buffer: the entry is addressed by its offset again.
        offset = FindOrAddAuxiliaryVector(name, suffix);
        EntryAt(entryOffset).*field = offset;
    }
    return offset;
}

void ShaderPropertySheet::BindTexture(int32_t entryOffset, FastPropertyName name, int32_t textureID,
                                      int32_t dimension) {
    ShaderTextureEntry& entry = EntryAt(entryOffset);
    entry.textureID = textureID;
    entry.dimension = dimension;
    if ((textureID != 0 || dimension != 0) && entry.requiredDimension != 5 && entry.requiredDimension != dimension) {
        ReportLogMessageFormatted(
            kLogModeError, "Error assigning %s texture to %s texture property '%s': Dimensions must match",
            DimensionName(dimension), DimensionName(entry.requiredDimension), ShaderPropertyName::GetName(name.index));
    }
}

void ShaderPropertySheet::SetTexture(FastPropertyName name, const ShaderTextureFacts* texture, bool direct) {
    int32_t entry = FindOrAddTexture(name);
    // An entry made by identifier gets all three vectors. A scale-offset vector made here starts at the
    // value the entry read as without one, (1, 1, 0, 0), not at zero scale.
    const int32_t countBefore = GetPropertyCount();
    const int32_t scaleOffset = EnsureAuxiliary(entry, name, &ShaderTextureEntry::scaleOffsetOffset, "_ST");
    if (GetPropertyCount() != countBefore) {
        StoreVector(scaleOffset, Vector4f(1, 1, 0, 0));
    }
    int32_t texelSize = EnsureAuxiliary(entry, name, &ShaderTextureEntry::texelSizeOffset, "_TexelSize");
    int32_t hdr = EnsureAuxiliary(entry, name, &ShaderTextureEntry::hdrDecodeOffset, "_HDR");
    if (texture == nullptr) {
        BindTexture(entry, name, 0, 0);
        StoreVector(texelSize, Vector4f(1, 1, 1, 1));
        StoreVector(hdr, GetTextureHDRDecodeValues(0, false));
        return;
    }
    int32_t id = direct ? texture->storedTextureID : texture->queriedTextureID;
    int32_t width = direct ? texture->gpuWidth : texture->dataWidth;
    int32_t height = direct ? texture->gpuHeight : texture->dataHeight;
    BindTexture(entry, name, id, texture->dimension);
    StoreVector(texelSize, Vector4f(texture->texelWidth, texture->texelHeight, static_cast<float>(width),
                                    static_cast<float>(height)));
    StoreVector(hdr, GetTextureHDRDecodeValues(texture->hdrDecodeKind, IsLinear() && texture->linearDecode));
}

void ShaderPropertySheet::SetTextureWithScaleOffset(FastPropertyName name, const ShaderTextureFacts* texture,
                                                    float scaleX, float scaleY, float offsetX, float offsetY,
                                                    bool direct) {
    SetTexture(name, texture, direct);
    SetTextureScaleOffset(name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::SetTextureScaleOffset(FastPropertyName name, float scaleX, float scaleY, float offsetX,
                                                float offsetY) {
    constexpr float kSnap = 0.000001f;
    if (std::fabs(scaleX - 1.0f) <= kSnap && std::fabs(scaleY - 1.0f) <= kSnap) {
        scaleX = scaleY = 1.0f;
    }
    if (std::fabs(offsetX) <= kSnap && std::fabs(offsetY) <= kSnap) {
        offsetX = offsetY = 0.0f;
    }
    int32_t entry = FindOrAddTexture(name);
    int32_t st = EnsureAuxiliary(entry, name, &ShaderTextureEntry::scaleOffsetOffset, "_ST");
    StoreVector(st, Vector4f(scaleX, scaleY, offsetX, offsetY));
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value) {
    VESPRIN_ASSERT(component >= 0 && component < 4, "scale-offset component %d out of range", component);
    if (component < 0 || component > 3) {
        return;
    }
    int32_t entry = FindTexture(name);
    Vector4f current = GetTextureScaleOffset(entry >= 0 ? GetTextureEntryAt(entry).scaleOffsetOffset : -1);
    current[component] = value;
    SetTextureScaleOffset(name, current.x, current.y, current.z, current.w);
}

Vector4f ShaderPropertySheet::GetTextureScaleOffset(int32_t scaleOffsetOffset) const {
    if (scaleOffsetOffset < 0) {
        return Vector4f(1, 1, 0, 0);
    }
    Vector4f value;
    std::memcpy(&value, GetValueAt(scaleOffsetOffset), sizeof(value));
    return value;
}

void ShaderPropertySheet::SetBuffer(FastPropertyName name, int32_t handle) {
    int32_t offset = FindBuffer(name);
    if (offset < 0) {
        offset = AddNewProperty(name, kShaderPropBuffer, 4, 0);
    }
    std::memcpy(m_Values.data() + offset, &handle, 4);
}

void ShaderPropertySheet::SetTextureID(FastPropertyName name, int32_t textureID, int32_t dimension) {
    int32_t entry = FindTexture(name);
    if (entry < 0) {
        entry = AddNewProperty(name, kShaderPropTexture, sizeof(ShaderTextureEntry), 0);
        EntryAt(entry) = {0, 0, 5, -1, -1, -1, -1};
    }
    BindTexture(entry, name, textureID, dimension);
}

void ShaderPropertySheet::SetRenderTargetTexture(FastPropertyName name, int32_t textureID, int32_t width,
                                                 int32_t height, float texelWidth, float texelHeight) {
    int32_t entry = FindOrAddTexture(name);
    int32_t texelSize = EnsureAuxiliary(entry, name, &ShaderTextureEntry::texelSizeOffset, "_TexelSize");
    int32_t hdr = EnsureAuxiliary(entry, name, &ShaderTextureEntry::hdrDecodeOffset, "_HDR");
    if (textureID != 0) {
        BindTexture(entry, name, textureID, 2);
        StoreVector(texelSize,
                    Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height)));
    } else {
        BindTexture(entry, name, 0, 0);
        StoreVector(texelSize, Vector4f(1, 1, 1, 1));
    }
    StoreVector(hdr, GetTextureHDRDecodeValues(0, false));
}

void ShaderPropertySheet::SetTextureEntry(FastPropertyName name, const ShaderTextureEntry& entry) {
    ShaderTextureEntry copy = entry; // may live in this sheet's values, which adding the property moves
    EntryAt(FindOrAddTexture(name)) = copy;
}

float ShaderPropertySheet::GetFloatAt(int32_t propertyIndex) const {
    auto index = static_cast<size_t>(propertyIndex);
    float value = *GetValueAt(static_cast<int32_t>(m_Offsets[index]));
    if ((m_Flags[index] & kShaderPropFlagGamma) != 0 && IsLinear()) {
        value = LinearToGammaSpace(value);
    }
    return value;
}

Vector4f ShaderPropertySheet::GetVectorAt(int32_t propertyIndex) const {
    auto index = static_cast<size_t>(propertyIndex);
    Vector4f value;
    std::memcpy(&value, GetValueAt(static_cast<int32_t>(m_Offsets[index])), sizeof(value));
    if ((m_Flags[index] & kShaderPropFlagGamma) != 0 && IsLinear()) {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

void ShaderPropertySheet::UpdateHash() {
    if (GetPropertyCount() == 0) {
        m_Hash = 0;
        return;
    }
    uint32_t hash = Hash32WithSeed(m_Names.data(), m_Names.size() * sizeof(int32_t), 0x9747B28Cu);
    hash = Hash32WithSeed(m_Offsets.data(), m_Offsets.size() * sizeof(uint32_t), hash);
    hash = Hash32WithSeed(m_Flags.data(), m_Flags.size(), hash);
    hash = Hash32WithSeed(m_Values.data(), m_Values.size(), hash);
    m_Hash = static_cast<int32_t>(hash);
}

size_t ShaderPropertySheet::GetSerializedSize() const {
    auto n = static_cast<size_t>(GetPropertyCount());
    return m_Values.size() + Pad4(n) + 8 * n + 28;
}

void ShaderPropertySheet::SerializeTo(void* destination) const {
    auto* out = static_cast<uint8_t*>(destination);
    auto n = static_cast<size_t>(GetPropertyCount());
    std::memcpy(out, m_KindBounds, 24);
    out += 24;
    if (n != 0) {
        std::memcpy(out, m_Names.data(), 4 * n);
        std::memcpy(out + 4 * n, m_Offsets.data(), 4 * n);
        std::memcpy(out + 8 * n, m_Flags.data(), n);
    }
    std::memset(out + 8 * n + n, 0, Pad4(n) - n);
    out += 8 * n + Pad4(n);
    if (!m_Values.empty()) {
        std::memcpy(out, m_Values.data(), m_Values.size());
    }
    std::memcpy(out + m_Values.size(), &m_Hash, 4);
}

void ShaderPropertySheet::DeserializeView(const void* block, size_t size) {
    Clear(false);
    const auto* bytes = static_cast<const uint8_t*>(block);
    // The block may come from another owner's bytes: check it whole before borrowing any of it.
    bool sound = bytes != nullptr && (reinterpret_cast<uintptr_t>(bytes) & 3) == 0 && size >= 28;
    int32_t bounds[kShaderPropKindCount + 1] = {};
    size_t n = 0;
    size_t valuesStart = 0;
    size_t valuesSize = 0;
    if (sound) {
        std::memcpy(bounds, bytes, sizeof(bounds));
        sound = bounds[0] == 0;
        for (int32_t k = 0; sound && k < kShaderPropKindCount; ++k) {
            sound = bounds[k] <= bounds[k + 1];
        }
    }
    if (sound) {
        n = static_cast<size_t>(bounds[kShaderPropKindCount]);
        valuesStart = 24 + 8 * n + Pad4(n);
        sound = n <= size && valuesStart + 4 <= size;
    }
    if (sound) {
        valuesSize = size - valuesStart - 4;
        const uint8_t* offsets = bytes + 24 + 4 * n;
        for (int32_t k = 0; sound && k < kShaderPropKindCount; ++k) {
            for (int32_t i = bounds[k]; sound && i < bounds[k + 1]; ++i) {
                uint32_t offset;
                std::memcpy(&offset, offsets + 4 * static_cast<size_t>(i), 4);
                sound = (offset & 3) == 0 && offset <= valuesSize && kKindValueSize[k] <= valuesSize - offset;
            }
        }
    }
    VESPRIN_ASSERT(sound, "damaged property sheet block (%zu bytes)", size);
    if (!sound) {
        return;
    }
    std::memcpy(m_KindBounds, bounds, sizeof(bounds));
    auto* data = const_cast<uint8_t*>(bytes);
    m_Names.assign_external(reinterpret_cast<int32_t*>(data + 24), n);
    m_Offsets.assign_external(reinterpret_cast<uint32_t*>(data + 24 + 4 * n), n);
    m_Flags.assign_external(data + 24 + 8 * n, n);
    m_Values.assign_external(data + valuesStart, valuesSize);
    std::memcpy(&m_Hash, bytes + size - 4, 4);
}

ShaderPassContext::ShaderPassContext(const ShaderPassContext& other)
    : value(other.value), insideCommandBuffer(other.insideCommandBuffer), keywords(other.keywords),
      properties(other.properties.GetLabel()) {
    properties.CopyFrom(other.properties);
}

ShaderPassContext& ShaderPassContext::operator=(const ShaderPassContext& other) {
    value = other.value;
    insideCommandBuffer = other.insideCommandBuffer;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
    return *this;
}

namespace {
RegisteredStaticObject<ShaderPassContext> gSharedPassContext(kMemShader, 16, "Shaders", "SharedPassContext",
                                                             kCreatedByOwner);
} // namespace

ShaderPassContext& GetSharedPassContext() {
    return gSharedPassContext.GetOrCreate();
}
