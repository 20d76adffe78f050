#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class ShaderPropertySheet;

// Where a looked-up property value came from: the index in the first sheet, 2^32 + the index in the
// second, 2 * 2^32 + a built-in index, 3 * 2^32 for identifier -1, 4 * 2^32 when not found.
using PropertySource = uint64_t;
constexpr PropertySource kPropertySourceSecondSheet = 1ull << 32;
constexpr PropertySource kPropertySourceBuiltin = 2ull << 32;
constexpr PropertySource kPropertySourceNone = 3ull << 32;
constexpr PropertySource kPropertySourceDefault = 4ull << 32;
inline int32_t PropertySourceCode(PropertySource source) {
    return static_cast<int32_t>(source >> 32);
}
inline int32_t PropertySourceIndex(PropertySource source) {
    return static_cast<int32_t>(source & 0xFFFFFFFFu);
}

// A texture value: identifier, dimension, the required dimension and the default texture's name.
using ShaderTextureValue = BuiltinTextureSlot;

// Lookups over two sheets (either may be null), then the device's built-in values, then a default. A
// built-in identifier reads the device first. `source` may be null.
float FindPropertyFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                        PropertySource* source);
Vector4f FindPropertyVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                            PropertySource* source);
Matrix4x4f FindPropertyMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                              FastPropertyName name, PropertySource* source);
// dimension 5 takes a texture of any dimension.
ShaderTextureValue FindPropertyTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                       FastPropertyName name, int32_t dimension, PropertySource* source);
int32_t FindPropertyBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, FastPropertyName name,
                           PropertySource* source);

// Which shader properties a compiled program reads and where each goes; turns property sheets into
// the stream of prepared values the back end uploads.
class GpuProgramParameters {
public:
    enum BaseType : int32_t { kTypeFloat = 0, kTypeInt = 1, kTypeBool = 2, kTypeHalf = 3, kTypeShort = 4 };
    enum Status : int32_t { kStatusNew = 0, kStatusChanged = 1, kStatusReady = 2 };
    enum : uint32_t { kOwnList = 0xFFFF };

    struct ValueParameter {
        int32_t name;
        int32_t index;
        int32_t arraySize;
        int32_t type;
        uint8_t rowCount;
        uint8_t columnCount;
        uint8_t isMatrix;
    };
    static_assert(sizeof(ValueParameter) == 20);
    using ValueParameterArray = std::vector<ValueParameter>;

    struct TextureParameter {
        int32_t name;
        int32_t index;
        int32_t samplerIndex;
        int32_t dimension;
    };
    struct BufferParameter {
        int32_t name;
        int32_t index;
        int32_t word2;
        int32_t word3;
    };
    struct ConstantBuffer {
        int32_t name = -1;
        ValueParameterArray values;
        int32_t size = 0;
        int32_t bindIndex = -1;
    };
    struct BuiltinMatrixParameter {
        int32_t index = -1;
        int16_t rowCount = 0;
        int16_t columnCount = 0;
        int32_t constantBufferWord = 0;
    };

    // The dependencies PrepareValues can note: where in the stream each value from the second sheet, the
    // device or the defaults landed.
    struct Dependency {
        int32_t sourceIndex;
        int32_t property;
        uint64_t offset;
        int32_t textureIndex;
        int32_t samplerIndex;
    };
    struct Dependencies {
        dynamic_array<Dependency> floats{kMemTempAlloc}, vectors{kMemTempAlloc}, matrices{kMemTempAlloc},
            textures{kMemTempAlloc}, buffers{kMemTempAlloc};
    };

    GpuProgramParameters() = default;

    // cbIndex: the number of a constant buffer from AddConstantBuffer, or -1 for the program's own list.
    void AddVectorParam(const char* name, int32_t index, int32_t type, int32_t columnCount, int32_t cbIndex,
                        dynamic_array<int32_t>* usedProperties);
    void AddMatrixParam(const char* name, int32_t index, int32_t type, int32_t rowCount, int32_t cbIndex,
                        dynamic_array<int32_t>* usedProperties);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                         dynamic_array<int32_t>* usedProperties);
    void AddBufferParam(int32_t index, const char* name, dynamic_array<int32_t>* usedProperties, int32_t word2 = -1,
                        int32_t word3 = -1);
    // The number the new constant buffer answers to.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex);
    // A value parameter's array size, as the back end reads it.
    void SetLastArraySize(int32_t cbIndex, int32_t arraySize);

    void MakeReady();
    void EnsureReady() {
        if (m_Status == kStatusChanged) {
            MakeReady();
        }
    }
    // Writes the values the two sheets, the device and the defaults give; dependencies and the flag may be
    // null.
    void PrepareValues(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                       dynamic_array<uint8_t>& stream, uint64_t baseOffset, Dependencies* dependencies,
                       bool* usesDefaultTexture);
    // Writes only what the sheet holds (no buffers).
    void PrepareOverridingValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream);

    const ValueParameterArray& GetValueParams() const { return m_Values; }
    const std::vector<uint64_t>& GetNameIndex() const { return m_NameIndex; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_Textures; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_Buffers; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinMatrixParameter& GetBuiltinMatrixParam(int32_t index) const { return m_BuiltinMatrices[index]; }
    Status GetStatus() const { return m_Status; }
    // The index entry of a name (binary search); null when absent.
    const uint64_t* FindNameIndexEntry(int32_t name) const;

    // The back ends' own lists.
    dynamic_array<int32_t> backendList1{kMemGfxDevice};
    dynamic_array<int32_t> backendList2{kMemGfxDevice};

private:
    ValueParameterArray& ListFor(int32_t cbIndex);
    void WriteValueLists(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                         dynamic_array<uint8_t>& stream, uint64_t baseOffset, Dependencies* dependencies,
                         const ShaderPropertySheet* overriding);

    ValueParameterArray m_Values;
    std::vector<uint64_t> m_NameIndex;
    std::vector<TextureParameter> m_Textures;
    std::vector<BufferParameter> m_Buffers;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinMatrixParameter m_BuiltinMatrices[BuiltinShaderParamNames::kInstanceMatrixCount];
    Status m_Status = kStatusNew;
};

// Reads the texture section of a prepared stream and binds it; the position after the section.
const uint8_t* ApplyTextureSection(const uint8_t* position, GfxDevice& device, int32_t stage);
