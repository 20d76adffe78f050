#include "Runtime/Shaders/BuiltinShaderParamNames.h"

#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace BuiltinShaderParamNames {
namespace {

// clang-format off
const char* const kTable[kTableSize] = {
    // Instance matrices, 0.
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "",
    // Matrices, 7.
    "direv_MatrixV", "glstate_matrix_projection", "direv_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "direv_LightmapMatrix", "_Projector",
    "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0", "direv_CameraProjection",
    "direv_CameraInvProjection",
    "",
    // Vectors, 25.
    "direv_LightColor0", "direv_LightColor1", "direv_LightColor2", "direv_LightColor3",
    "direv_LightColor4", "direv_LightColor5", "direv_LightColor6", "direv_LightColor7",
    "direv_LightPosition0", "direv_LightPosition1", "direv_LightPosition2", "direv_LightPosition3",
    "direv_LightPosition4", "direv_LightPosition5", "direv_LightPosition6", "direv_LightPosition7",
    "direv_SpotDirection0", "direv_SpotDirection1", "direv_SpotDirection2", "direv_SpotDirection3",
    "direv_SpotDirection4", "direv_SpotDirection5", "direv_SpotDirection6", "direv_SpotDirection7",
    "direv_LightAtten0", "direv_LightAtten1", "direv_LightAtten2", "direv_LightAtten3",
    "direv_LightAtten4", "direv_LightAtten5", "direv_LightAtten6", "direv_LightAtten7",
    "direv_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "direv_WorldTransformParams", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "direv_OrthoParams", "_LightPositionRange", "direv_Ambient", "direv_LightmapFade",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "direv_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "direv_ShadowSplitSpheres0", "direv_ShadowSplitSpheres1", "direv_ShadowSplitSpheres2",
    "direv_ShadowSplitSpheres3", "direv_ShadowSplitSqRadii", "direv_ShadowCascadeScales",
    "direv_ShadowFadeCenterAndType", "direv_LODFade", "direv_LightmapST", "direv_DynamicLightmapST",
    "direv_SHAr", "direv_SHAg", "direv_SHAb", "direv_SHBr", "direv_SHBg", "direv_SHBb", "direv_SHC",
    "_Time", "_SinTime", "_CosTime", "_PiTime", "direv_DeltaTime",
    "direv_4LightPosX0", "direv_4LightPosY0", "direv_4LightPosZ0", "direv_4LightAtten0",
    "direv_FogStart", "direv_FogEnd", "direv_FogDensity", "direv_FogColor", "direv_FogParams",
    "direv_ColorSpaceGrey", "direv_ColorSpaceDouble", "direv_ColorSpaceLuminance", "direv_NPOTScale",
    "direv_CameraWorldClipPlanes0", "direv_CameraWorldClipPlanes1", "direv_CameraWorldClipPlanes2",
    "direv_CameraWorldClipPlanes3", "direv_CameraWorldClipPlanes4", "direv_CameraWorldClipPlanes5",
    "direv_AmbientSky", "direv_AmbientEquator", "direv_AmbientGround", "direv_ColorSpaceDielectricSpec",
    "_PlanarReflection0", "_PlanarReflection1", "_PlanarReflection2",
    "_PlanarReflectionTangent0", "_PlanarReflectionTangent1", "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0", "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2",
    "direv_SpecCube0_HDR", "direv_SpecCube0_BoxMax", "direv_SpecCube0_BoxMin", "direv_SpecCube0_ProbePosition",
    "direv_SpecCube1_HDR", "direv_SpecCube1_BoxMax", "direv_SpecCube1_BoxMin", "direv_SpecCube1_ProbePosition",
    "direv_BillboardNormal", "direv_BillboardTangent", "direv_BillboardCameraParams",
    "",
    // Textures, 144.
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "direv_Lightmap", "direv_LightmapInd", "direv_DynamicLightmap", "direv_DynamicDirectionality",
    "direv_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "direv_RandomRotation16", "direv_NHxRoughness",
    "direv_SpecCube0", "direv_SpecCube1", "_PlanarReflectionTex0", "_PlanarReflectionTex1", "_PlanarReflectionTex2",
    "",
};

struct Alias {
    const char* name;
    int32_t index;
};
const Alias kVectorAliases[kVectorAliasCount] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3}, {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
    {"glstate_light2_position", 10}, {"glstate_light3_position", 11}, {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19}, {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
};
const Alias kMatrixAliases[kMatrixAliasCount] = {
    {"direv_World2Shadow", 5}, {"direv_World2Shadow0", 5}, {"direv_World2Shadow1", 6},
    {"direv_World2Shadow2", 7}, {"direv_World2Shadow3", 8},
};
// clang-format on

// One kind's names sorted by strcmp, aliases included.
struct SortedList {
    Alias* entries = nullptr;
    int32_t count = 0;
};
SortedList gVectors, gMatrices, gTextures, gInstanceMatrices;

void BuildList(SortedList& list, int32_t start, int32_t count, const Alias* aliases, int32_t aliasCount) {
    list.count = count + aliasCount;
    list.entries = static_cast<Alias*>(ENGINE_MALLOC(kMemShader, sizeof(Alias) * static_cast<size_t>(list.count)));
    for (int32_t i = 0; i < count; ++i) {
        list.entries[i] = {kTable[start + i], i};
    }
    for (int32_t i = 0; i < aliasCount; ++i) {
        list.entries[count + i] = aliases[i];
    }
    std::sort(list.entries, list.entries + list.count,
              [](const Alias& a, const Alias& b) { return std::strcmp(a.name, b.name) < 0; });
}

void FreeList(SortedList& list) {
    ENGINE_FREE(kMemShader, list.entries);
    list = {};
}

int32_t Find(const SortedList& list, const char* name) {
    const Alias* end = list.entries + list.count;
    const Alias* it = std::lower_bound(static_cast<const Alias*>(list.entries), end, name,
                                       [](const Alias& a, const char* n) { return std::strcmp(a.name, n) < 0; });
    return it != end && std::strcmp(it->name, name) == 0 ? it->index : -1;
}

const char* NameAt(int32_t start, int32_t count, int32_t index) {
    return index >= 0 && index < count ? kTable[start + index] : nullptr;
}

} // namespace

const char* const* GetNameTable() {
    return kTable;
}

void Build() {
    if (IsBuilt()) {
        return;
    }
    BuildList(gVectors, kVectorStart, kVectorCount, kVectorAliases, kVectorAliasCount);
    BuildList(gMatrices, kMatrixStart, kMatrixCount, kMatrixAliases, kMatrixAliasCount);
    BuildList(gTextures, kTextureStart, kTextureCount, nullptr, 0);
    BuildList(gInstanceMatrices, kInstanceMatrixStart, kInstanceMatrixCount, nullptr, 0);
}

void Cleanup() {
    FreeList(gVectors);
    FreeList(gMatrices);
    FreeList(gTextures);
    FreeList(gInstanceMatrices);
}

bool IsBuilt() {
    return gVectors.entries != nullptr;
}

int32_t FindVector(const char* name) {
    return Find(gVectors, name);
}
int32_t FindMatrix(const char* name) {
    return Find(gMatrices, name);
}
int32_t FindTexture(const char* name) {
    return Find(gTextures, name);
}
int32_t FindInstanceMatrix(const char* name) {
    return Find(gInstanceMatrices, name);
}

const char* GetVectorName(int32_t index) {
    return NameAt(kVectorStart, kVectorCount, index);
}
const char* GetMatrixName(int32_t index) {
    return NameAt(kMatrixStart, kMatrixCount, index);
}
const char* GetTextureName(int32_t index) {
    return NameAt(kTextureStart, kTextureCount, index);
}
const char* GetInstanceMatrixName(int32_t index) {
    return NameAt(kInstanceMatrixStart, kInstanceMatrixCount, index);
}

int32_t FindInTable(int32_t start, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(kTable[start + i], name) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace BuiltinShaderParamNames
