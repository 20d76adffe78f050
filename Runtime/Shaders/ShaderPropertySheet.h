#pragma once

#include "Runtime/Math/Vector4.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>

// Colour conversions between gamma and linear space, single precision.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// HDR decode values of a texture's decode kind, in linear or gamma mode.
Vector4f GetTextureHDRDecodeValues(int32_t decodeKind, bool linear);

// Value kinds of a sheet, in their fixed order.
enum ShaderPropertyKind : int32_t {
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropKindCount = 5,
};

enum : uint8_t {
    kShaderPropFlagGamma = 1 << 0,     // a gamma-space colour or number
    kShaderPropFlagAuxiliary = 1 << 1, // "_ST", "_TexelSize" or "_HDR" vector of a texture property
};

// The value of a texture property, 28 bytes.
struct ShaderTextureEntry {
    int32_t textureID;
    int32_t dimension; // 0 none, 1 1D, 2 2D, 3 3D, 4 cube map, 5 any
    int32_t requiredDimension;
    int32_t defaultTextureName; // FastPropertyName, -1 none
    int32_t scaleOffsetOffset;  // byte offsets of the auxiliary vectors, -1 until made
    int32_t texelSizeOffset;
    int32_t hdrDecodeOffset;
};
static_assert(sizeof(ShaderTextureEntry) == 28);

// What a shader declares for a texture property.
struct ShaderTextureDeclaration {
    int32_t dimension = 5;
    const char* defaultTextureName = nullptr; // "white", "bump", ...; null or "" for none
};

// The facts a sheet reads of a texture it binds.
struct ShaderTextureFacts {
    int32_t storedTextureID = 0;  // the identifier the texture keeps
    int32_t queriedTextureID = 0; // what its identifier query answers
    int32_t dimension = 2;
    int32_t dataWidth = 1, dataHeight = 1;
    int32_t gpuWidth = 1, gpuHeight = 1;
    float texelWidth = 1.0f, texelHeight = 1.0f;
    int32_t hdrDecodeKind = 0;
    bool linearDecode = false;
};

// Shader property values keyed by FastPropertyName, in one byte buffer: properties of one kind are
// contiguous, kinds in their fixed order, and values only ever append, so an offset stays valid until the
// sheet is cleared. Reference-counted; a sheet others hold must not be written.
class ShaderPropertySheet : public ThreadSharedObject {
public:
    explicit ShaderPropertySheet(MemoryLabel label);
    ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override = default;

    void CopyFrom(const ShaderPropertySheet& source);
    void Clear(bool keepStorage);
    void Reserve(size_t count);

    int32_t FindFloat(FastPropertyName name) const { return Find(name, kShaderPropFloat); }
    int32_t FindVector(FastPropertyName name) const { return Find(name, kShaderPropVector); }
    int32_t FindMatrix(FastPropertyName name) const { return Find(name, kShaderPropMatrix); }
    int32_t FindTexture(FastPropertyName name) const { return Find(name, kShaderPropTexture); }
    int32_t FindBuffer(FastPropertyName name) const { return Find(name, kShaderPropBuffer); }
    bool HasProperty(FastPropertyName name) const;

    int32_t AddNewProperty(FastPropertyName name, int32_t kind, size_t valueSize, uint8_t flags);
    void SetFloat(FastPropertyName name, uint8_t gamma, float value);
    void SetVector(FastPropertyName name, const Vector4f& value, uint8_t gamma);
    void SetVectorComponent(FastPropertyName name, int32_t component, const Vector4f& initial, uint8_t gamma,
                            float value);
    int32_t SetMatrix(FastPropertyName name, const float* matrix16);
    int32_t AddTextureProperty(FastPropertyName name, const ShaderTextureDeclaration* declaration);
    // Binds a texture (null: none); `direct` takes its stored identifier and GPU size.
    void SetTexture(FastPropertyName name, const ShaderTextureFacts* texture, bool direct);
    void SetTextureWithScaleOffset(FastPropertyName name, const ShaderTextureFacts* texture, float scaleX, float scaleY,
                                   float offsetX, float offsetY, bool direct);
    void SetTextureScaleOffset(FastPropertyName name, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int32_t component, float value);
    Vector4f GetTextureScaleOffset(int32_t scaleOffsetOffset) const;
    void SetTextureID(FastPropertyName name, int32_t textureID, int32_t dimension);
    void SetRenderTargetTexture(FastPropertyName name, int32_t textureID, int32_t width, int32_t height,
                                float texelWidth, float texelHeight);
    void SetTextureEntry(FastPropertyName name, const ShaderTextureEntry& entry);
    int32_t FindOrAddAuxiliaryVector(FastPropertyName textureName, const char* suffix);
    // A buffer handle (0: none), for the code that binds GPU buffers and for values replayed from a packed
    // parameter stream.
    void SetBuffer(FastPropertyName name, int32_t handle);

    // Values by property index, back in gamma space when flagged and the colour space is linear.
    float GetFloatAt(int32_t propertyIndex) const;
    Vector4f GetVectorAt(int32_t propertyIndex) const;

    void UpdateHash();
    int32_t GetHash() const { return m_Hash; }

    // The flat form: bounds, names, offsets, flags (padded to 4), values, hash.
    size_t GetSerializedSize() const;
    void SerializeTo(void* destination) const;
    // Borrows the block (it must outlive the sheet's use of it); a damaged block leaves an empty sheet.
    void DeserializeView(const void* block, size_t size);

    int32_t GetKindBound(int32_t index) const { return m_KindBounds[index]; }
    int32_t GetPropertyCount() const { return m_KindBounds[kShaderPropKindCount]; }
    FastPropertyName GetName(int32_t propertyIndex) const { return FastPropertyName(m_Names[propertyIndex]); }
    uint32_t GetOffset(int32_t propertyIndex) const { return m_Offsets[propertyIndex]; }
    uint8_t GetFlags(int32_t propertyIndex) const { return m_Flags[propertyIndex]; }
    size_t GetValuesSize() const { return m_Values.size(); }
    // Typed access to a value at a byte offset (offsets are multiples of 4).
    const float* GetValueAt(int32_t offset) const { return reinterpret_cast<const float*>(m_Values.data() + offset); }
    const ShaderTextureEntry& GetTextureEntryAt(int32_t offset) const {
        return *reinterpret_cast<const ShaderTextureEntry*>(m_Values.data() + offset);
    }
    int32_t GetBufferAt(int32_t offset) const { return *reinterpret_cast<const int32_t*>(m_Values.data() + offset); }

private:
    int32_t Find(FastPropertyName name, int32_t kind) const {
        for (int32_t i = m_KindBounds[kind], end = m_KindBounds[kind + 1]; i < end; ++i) {
            if (m_Names[i] == name.index) {
                return static_cast<int32_t>(m_Offsets[i]);
            }
        }
        return -1;
    }
    int32_t FindIndex(FastPropertyName name, int32_t kind) const;
    // Property index of an existing or new value of kind k, its gamma flag raised when asked.
    int32_t FindOrAddFlagged(FastPropertyName name, int32_t kind, size_t size, uint8_t gamma);
    int32_t FindOrAddTexture(FastPropertyName name);
    float* ValueAt(int32_t offset) { return reinterpret_cast<float*>(m_Values.data() + offset); }
    ShaderTextureEntry& EntryAt(int32_t offset) {
        return *reinterpret_cast<ShaderTextureEntry*>(m_Values.data() + offset);
    }
    void StoreVector(int32_t offset, const Vector4f& value);
    // The auxiliary vector whose offset sits in field `field` of the texture entry, made when missing.
    int32_t EnsureAuxiliary(int32_t entryOffset, FastPropertyName name, int32_t ShaderTextureEntry::*field,
                            const char* suffix);
    void BindTexture(int32_t entryOffset, FastPropertyName name, int32_t textureID, int32_t dimension);

    int32_t m_KindBounds[kShaderPropKindCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t> m_Values;
    int32_t m_Hash = 0;
};

// What a pass is applied with: a value the pass code interprets, the keywords and the properties in force.
struct ShaderPassContext {
    explicit ShaderPassContext(MemoryLabel label = kMemShader) : properties(label) {}
    ShaderPassContext(const ShaderPassContext& other);
    ShaderPassContext& operator=(const ShaderPassContext& other);

    int32_t value = 0;
    bool insideCommandBuffer = false; // set while a rendering command buffer executes
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
};

// The process-wide pass context with the global keywords and properties, made on first use.
ShaderPassContext& GetSharedPassContext();
