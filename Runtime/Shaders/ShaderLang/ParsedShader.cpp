#include "Runtime/Shaders/ShaderLang/ParsedShader.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderLang/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Threads/Thread.h"

#include <cstdio>
#include <cstring>

FloatValue FloatValue::Bound(const char* propertyName) {
    FloatValue value;
    value.property.index = ShaderPropertyName::GetID(propertyName);
    return value;
}

ColorValue ColorValue::Bound(const char* propertyName) {
    ColorValue value(0, 0, 0, 0);
    value.name = propertyName;
    value.property.index = ShaderPropertyName::GetID(propertyName);
    return value;
}

void ShaderState::CopyFogFrom(const ShaderState& other) {
    fogColor = other.fogColor;
    fogMode = other.fogMode;
    fogDensity = other.fogDensity;
    fogStart = other.fogStart;
    fogEnd = other.fogEnd;
}

void ShaderState::CopyMaterialFrom(const ShaderState& other) {
    matDiffuse = other.matDiffuse;
    matAmbient = other.matAmbient;
    matSpecular = other.matSpecular;
    matEmission = other.matEmission;
    shininess = other.shininess;
}

void ShaderState::CopyStencilFrom(const ShaderState& other) {
    stencilPass = other.stencilPass;
    stencilFail = other.stencilFail;
    stencilZFail = other.stencilZFail;
    stencilPassFront = other.stencilPassFront;
    stencilFailFront = other.stencilFailFront;
    stencilZFailFront = other.stencilZFailFront;
    stencilPassBack = other.stencilPassBack;
    stencilFailBack = other.stencilFailBack;
    stencilZFailBack = other.stencilZFailBack;
    stencilComp = other.stencilComp;
    stencilCompFront = other.stencilCompFront;
    stencilCompBack = other.stencilCompBack;
    stencilReadMask = other.stencilReadMask;
    stencilWriteMask = other.stencilWriteMask;
    stencilRef = other.stencilRef;
}

void DefaultShaderState(ShaderState& state) {
    state = ShaderState();
    state.fogStart = FloatValue::Bound("direv_FogStart");
    state.fogEnd = FloatValue::Bound("direv_FogEnd");
    state.fogDensity = FloatValue::Bound("direv_FogDensity");
    state.fogColor = ColorValue::Bound("direv_FogColor");
}

namespace ShaderLang {
ParserBasePass::~ParserBasePass() = default;
} // namespace ShaderLang

void* ParsedShader::operator new(size_t size) {
    return EngineAllocate(size, kMemShader, 16, "", __LINE__);
}

void ParsedShader::operator delete(void* block) {
    EngineFree(block, kMemShader);
}

namespace {
std::vector<ShaderState>& StateStack() {
    static std::vector<ShaderState> stack;
    return stack;
}
} // namespace

void PushState() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "shader parser state used off the main thread");
    std::vector<ShaderState>& stack = StateStack();
    VESPRIN_ASSERT(!stack.empty(), "no shader state to copy");
    ShaderState copy = stack.empty() ? ShaderState() : stack.back();
    stack.push_back(std::move(copy));
}

void PopState() {
    std::vector<ShaderState>& stack = StateStack();
    VESPRIN_ASSERT(!stack.empty(), "shader state stack is empty");
    if (!stack.empty()) {
        stack.pop_back();
    }
}

ShaderState& CurrentState() {
    std::vector<ShaderState>& stack = StateStack();
    if (stack.empty()) {
        ResetStateStack();
    }
    return stack.back();
}

int32_t GetStateDepth() {
    return static_cast<int32_t>(StateStack().size());
}

void ResetStateStack() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "shader parser state used off the main thread");
    std::vector<ShaderState>& stack = StateStack();
    stack.clear();
    stack.emplace_back();
    DefaultShaderState(stack.back());
}

void ClearStateStack() {
    std::vector<ShaderState>().swap(StateStack());
}

bool ValidateChannelBinding(int32_t channel, int32_t target, ShaderErrors* errors) {
    bool accepted =
        (channel == kShaderChannelVertex && target == 0) || target == -1 || (target >= 12 && target <= 27) ||
        (channel == kShaderChannelNormal && target == 2) || (channel == kShaderChannelColor && target == 1) ||
        (channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTangent && target >= 3 && target <= 11);
    if (!accepted && errors != nullptr) {
        char message[96];
        std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", channel, target);
        errors->AddShaderError(message, 0, false);
    }
    return accepted;
}

void AddChannelBinding(ChannelAssigns& assigns, int32_t channel, int32_t target, bool validate, ShaderErrors* errors) {
    if (validate && !ValidateChannelBinding(channel, target, errors)) {
        return;
    }
    assigns.Bind(channel, target);
}

void MergeChannelBindings(ChannelAssigns& destination, const ChannelAssigns& other) {
    for (int32_t target = 0; target < kVertexCompCount; ++target) {
        if ((other.targetMap & (uint32_t(1) << target)) != 0) {
            destination.Bind(other.channels[target], target);
        }
    }
}

EngineString ToUpperASCII(const char* text) {
    EngineString upper(text);
    for (size_t i = 0; i < upper.size(); ++i) {
        char c = upper[i];
        if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}
