// Drawing with a runtime pass: its state values evaluated into cached device states, its program
// variants chosen for the keywords in force, and the per-frame values every shader reads.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/ParsedShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/HashFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kStateHashSeed = 0x9747B28Cu;

GrabPassHooks gGrabHooks;

int32_t ToClampedInt(float value, int32_t low, int32_t high) {
    if (!(value == value)) {
        return low;
    }
    const float clamped = std::clamp(value, static_cast<float>(low), static_cast<float>(high));
    return static_cast<int32_t>(clamped);
}

int32_t SaturatingInt(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return INT_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int32_t>(value);
}

float Evaluate(const FloatValue& value, const ShaderPropertySheet* first, const ShaderPropertySheet* second) {
    return value.property.IsValid() ? FindPropertyFloat(first, second, value.property, nullptr) : value.value;
}

bool IsUnsetStencilGroup(const FloatValue (&group)[4]) {
    auto literal = [](const FloatValue& v, float x) { return !v.property.IsValid() && v.value == x; };
    return literal(group[kStencilPass], 0) && literal(group[kStencilFail], 0) && literal(group[kStencilZFail], 0) &&
           literal(group[kStencilComp], 8);
}

// The device stage of a pass slot: slots follow the parsed program types, stages the device's order.
int32_t StageOfSlot(int32_t slot) {
    switch (slot) {
        case kParsedProgramVertex:
            return kShaderStageVertex;
        case kParsedProgramFragment:
            return kShaderStageFragment;
        case kParsedProgramGeometry:
            return kShaderStageGeometry;
        case kParsedProgramHull:
            return kShaderStageHull;
        case kParsedProgramDomain:
            return kShaderStageDomain;
        default:
            return -1;
    }
}

void SetGlobalVector(const char* name, const Vector4f& value) {
    FastPropertyName id(name);
    if (id.IsBuiltinVector() && IsGfxDeviceCreated()) {
        GetRealGfxDevice().GetBuiltinParamValues().vectors[id.BuiltinIndex()] = value;
    }
    GetSharedPassContext().properties.SetVector(id, value, 0);
}

} // namespace

void SetGrabPassHooks(const GrabPassHooks& hooks) {
    gGrabHooks = hooks;
}

void CreateDeviceStates(RuntimePass& pass, int32_t hash, const ShaderPropertySheet* first,
                        const ShaderPropertySheet* second) {
    PassRenderState& s = pass.state;
    for (const DeviceStateSet& existing : s.deviceStates) {
        if (existing.hash == hash) {
            return;
        }
    }
    auto value = [&](const FloatValue& v) { return Evaluate(v, first, second); };
    GfxBlendState blend;
    blend.srcBlend = static_cast<uint8_t>(ToClampedInt(value(s.srcBlend), 0, 10));
    blend.dstBlend = static_cast<uint8_t>(ToClampedInt(value(s.destBlend), 0, 10));
    blend.srcBlendAlpha = static_cast<uint8_t>(ToClampedInt(value(s.srcBlendAlpha), 0, 10));
    blend.dstBlendAlpha = static_cast<uint8_t>(ToClampedInt(value(s.destBlendAlpha), 0, 10));
    blend.blendOp = static_cast<uint8_t>(ToClampedInt(value(s.blendOp), 0, 35));
    blend.blendOpAlpha = static_cast<uint8_t>(ToClampedInt(value(s.blendOpAlpha), 0, 35));
    blend.renderTargetWriteMask = static_cast<uint8_t>(ToClampedInt(value(s.colorMask), 0, 15));
    blend.alphaToMask = value(s.alphaToMask) != 0 ? 1 : 0;

    GfxDepthState depth;
    depth.depthWrite = value(s.zWrite) != 0 ? 1 : 0;
    depth.depthFunc = static_cast<uint8_t>(ToClampedInt(value(s.zTest), 0, 8));

    GfxRasterState raster;
    raster.cullMode = ToClampedInt(value(s.culling), 0, 2);
    raster.depthBias = SaturatingInt(value(s.offsetUnits));
    raster.slopeScaledDepthBias = value(s.offsetFactor);

    GfxStencilState stencil;
    stencil.readMask = static_cast<uint8_t>(ToClampedInt(value(s.stencilReadMask), 0, 255));
    stencil.writeMask = static_cast<uint8_t>(ToClampedInt(value(s.stencilWriteMask), 0, 255));
    int32_t frontGroup = kStencilFront, backGroup = kStencilBack;
    if (!IsUnsetStencilGroup(s.stencil[kStencilGeneral])) {
        frontGroup = raster.cullMode == 1 ? kStencilFront : kStencilGeneral;
        backGroup = raster.cullMode < 2 ? kStencilGeneral : kStencilBack;
    }
    const auto& front = s.stencil[frontGroup];
    const auto& back = s.stencil[backGroup];
    stencil.stencilFuncFront = static_cast<uint8_t>(ToClampedInt(value(front[kStencilComp]), 0, 8));
    stencil.stencilPassOpFront = static_cast<uint8_t>(ToClampedInt(value(front[kStencilPass]), 0, 7));
    stencil.stencilFailOpFront = static_cast<uint8_t>(ToClampedInt(value(front[kStencilFail]), 0, 7));
    stencil.stencilZFailOpFront = static_cast<uint8_t>(ToClampedInt(value(front[kStencilZFail]), 0, 7));
    stencil.stencilFuncBack = static_cast<uint8_t>(ToClampedInt(value(back[kStencilComp]), 0, 8));
    stencil.stencilPassOpBack = static_cast<uint8_t>(ToClampedInt(value(back[kStencilPass]), 0, 7));
    stencil.stencilFailOpBack = static_cast<uint8_t>(ToClampedInt(value(back[kStencilFail]), 0, 7));
    stencil.stencilZFailOpBack = static_cast<uint8_t>(ToClampedInt(value(back[kStencilZFail]), 0, 7));
    stencil.stencilEnable = !IsUnsetStencilGroup(front) || !IsUnsetStencilGroup(back) ? 1 : 0;

    DeviceStateSet set;
    set.hash = hash;
    if (IsGfxDeviceCreated()) {
        GfxDevice& device = GetRealGfxDevice();
        set.blend = device.CreateBlendState(blend);
        set.depth = device.CreateDepthState(depth);
        set.raster = device.CreateRasterState(raster);
        set.stencil = device.CreateStencilState(stencil);
    }
    s.deviceStates.push_back(set);
}

void CreateShaderDeviceStates(RuntimeShader& shader, int32_t hash, const ShaderPropertySheet* first,
                              const ShaderPropertySheet* second) {
    for (RuntimeSubShader* sub : shader.subShaders) {
        for (RuntimePass* pass : sub->passes) {
            CreateDeviceStates(*pass, hash, first, second);
        }
    }
}

namespace {
template <class List>
int32_t HashPropertyValues(const List& properties, const ShaderPropertySheet* first,
                           const ShaderPropertySheet* second) {
    dynamic_array<float> values(kMemTempAlloc);
    values.reserve(properties.size());
    for (int32_t property : properties) {
        values.push_back(FindPropertyFloat(first, second, FastPropertyName(property), nullptr));
    }
    return static_cast<int32_t>(Hash32WithSeed(values.data(), values.size() * sizeof(float), kStateHashSeed));
}
} // namespace

int32_t ComputeStateHash(const std::vector<int32_t>& properties, const ShaderPropertySheet* first,
                         const ShaderPropertySheet* second) {
    return HashPropertyValues(properties, first, second);
}

int32_t ComputeStateHash(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* first,
                         const ShaderPropertySheet* second) {
    return HashPropertyValues(properties, first, second);
}

uint32_t ComputePassValuesHash(const RuntimePass& pass, const ShaderKeywordSet& keywords,
                               const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                               Shader* /*shader*/) {
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const RuntimePass* identity = &pass;
    const auto* identityBytes = reinterpret_cast<const uint8_t*>(&identity);
    buffer.assign(identityBytes, identityBytes + sizeof(identity));
    const auto* keywordBytes = reinterpret_cast<const uint8_t*>(&keywords);
    for (size_t i = 0; i < sizeof(keywords); ++i) {
        buffer.push_back(keywordBytes[i]);
    }
    for (ShaderLang::Program* program : pass.programs) {
        if (program == nullptr) {
            continue;
        }
        ShaderKeywordSet chosen;
        int32_t status = 0;
        if (ProgramVariant* variant = program->GetVariant(keywords, chosen, status)) {
            variant->parameters.EnsureReady();
            variant->parameters.PrepareValues(material, global, buffer, buffer.size(), nullptr, nullptr);
        }
    }
    return Hash32WithSeed(buffer.data(), buffer.size(), kStateHashSeed);
}

const ChannelAssigns* ApplyPass(RuntimePass& pass, int32_t stateHash, const ShaderPropertySheet* material,
                                ShaderPassContext& context, Shader* shader, int32_t /*passIndex*/) {
    if (pass.kind == kRuntimePassGrab) {
        // Grabbing needs the current camera and the render-texture pool of the layers above; without
        // them nothing is drawn.
        if (gGrabHooks.grabIntoTexture == nullptr) {
            return nullptr;
        }
        const uint32_t texture = gGrabHooks.grabIntoTexture(pass.grabTexture, pass.grabTexture.IsValid());
        if (texture != 0) {
            FastPropertyName name = pass.grabTexture.IsValid() ? pass.grabTexture : FastPropertyName("_GrabTexture");
            context.properties.SetTextureID(name, static_cast<int32_t>(texture), 2);
        }
        return nullptr;
    }
    if (!IsGfxDeviceCreated()) {
        return nullptr;
    }
    GfxDevice& device = GetRealGfxDevice();
    PassPrograms selected = SelectPassPrograms(pass, shader, context.keywords);
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    for (int32_t slot = 1; slot < kPassProgramSlotCount; ++slot) {
        ProgramVariant* variant = selected.variants[slot];
        const int32_t stage = StageOfSlot(slot);
        if (variant != nullptr && stage >= 0) {
            programs[stage] = variant->gpuProgram;
            parameters[stage] = &variant->parameters;
        }
    }
    // The material's values win; the pass context supplies the globals the material lacks (the render
    // loop's G-buffer, light-buffer, depth and grab textures, among others).
    SetShadersOnDevice(device, programs, parameters, material, &context.properties);
    int32_t hash = stateHash;
    if (pass.state.evaluatePerDraw) {
        hash = ComputeStateHash(pass.state.properties, material, &context.properties);
        CreateDeviceStates(pass, hash, material, &context.properties);
    }
    const DeviceStateSet* states = nullptr;
    for (const DeviceStateSet& set : pass.state.deviceStates) {
        if (set.hash == hash) {
            states = &set;
            break;
        }
    }
    if (states == nullptr && !pass.state.deviceStates.empty()) {
        states = &pass.state.deviceStates[0];
    }
    if (states != nullptr) {
        device.SetBlendState(states->blend);
        device.SetRasterState(states->raster);
        device.SetDepthState(states->depth);
        const float reference = Evaluate(pass.state.stencilRef, material, &context.properties);
        device.SetStencilState(states->stencil, ToClampedInt(reference, 0, 255));
    }
    ProgramVariant* vertex = selected.variants[kParsedProgramVertex];
    return vertex != nullptr ? &vertex->channels : nullptr;
}

GfxTextureBinding ResolveTextureBinding(const ShaderTextureEntry& entry, int32_t unit, int32_t sampler) {
    GfxTextureBinding binding{unit, sampler, static_cast<uint32_t>(entry.textureID)};
    if (entry.textureID == 0) {
        binding.textureID = GetDefaultTextureIDForDimension(entry.dimension);
    }
    return binding;
}

void SetGlobalTimeParams(float time) {
    float t = time;
    float dt = 0.02f, smoothDt = 0.02f;
    if (TimeManager* manager = GetTimeManagerPtr()) {
        if (t < 0) {
            t = static_cast<float>(manager->GetCurTime());
        }
        dt = manager->GetDeltaTime();
        smoothDt = manager->GetSmoothDeltaTime();
    } else if (t < 0) {
        t = 0;
    }
    dt = std::clamp(dt, 0.005f, 0.2f);
    smoothDt = std::clamp(smoothDt, 0.005f, 0.2f);
    constexpr float kPi = 3.1415927f;
    SetGlobalVector("_Time", Vector4f(t / 20.0f, t, 2 * t, 3 * t));
    SetGlobalVector("_SinTime", Vector4f(std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t)));
    SetGlobalVector("_CosTime", Vector4f(std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t)));
    SetGlobalVector("_PiTime",
                    Vector4f(std::fmod(t, kPi), std::fmod(2 * t, kPi), std::fmod(3 * t, kPi), std::fmod(4 * t, kPi)));
    SetGlobalVector("direv_DeltaTime", Vector4f(dt, 1.0f / dt, smoothDt, 1.0f / smoothDt));
    if (GetActiveColorSpace() == 1) {
        const float s = 0.039999984f;
        SetGlobalVector("direv_ColorSpaceGrey", Vector4f(0.21404114f, 0.21404114f, 0.21404114f, 0.5f));
        SetGlobalVector("direv_ColorSpaceDouble", Vector4f(4.594794f, 4.594794f, 4.594794f, 2.0f));
        SetGlobalVector("direv_ColorSpaceDielectricSpec", Vector4f(s, s, s, 1.0f - s));
        SetGlobalVector("direv_ColorSpaceLuminance", Vector4f(0.0396819152f, 0.458021790f, 0.00609653955f, 1.0f));
    } else {
        const float s = 0.2209163f;
        SetGlobalVector("direv_ColorSpaceGrey", Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        SetGlobalVector("direv_ColorSpaceDouble", Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
        SetGlobalVector("direv_ColorSpaceDielectricSpec", Vector4f(s, s, s, 1.0f - s));
        SetGlobalVector("direv_ColorSpaceLuminance", Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    }
}

void ReleaseGrabTextures() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "grab textures are main-thread data");
    if (gGrabHooks.releaseGrabTextures != nullptr) {
        gGrabHooks.releaseGrabTextures();
    }
}
