#include "Runtime/ScriptingApi/Bindings/SmallTypeBindings.h"

#include "Runtime/Managers/TagManager.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/RandomState.h"
#include "Runtime/Vela/ScriptingBridge.h"

namespace SmallTypeBindings {

namespace {

constexpr float kRandomFloatFactor = 1.1920930e-07f;

float NextFloat() {
    return static_cast<float>(RandomStateNext(GetRandomState()) & 0x7FFFFFu) * kRandomFloatFactor;
}

} // namespace

System::String* Hash128ToString(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3) {
    ::Hash128 hash;
    hash.words[0] = u0;
    hash.words[1] = u1;
    hash.words[2] = u2;
    hash.words[3] = u3;
    return System::String::NewUtf8(::Hash128ToString(hash).c_str());
}

int32_t NameToLayer(System::String* name) {
    return GetTagManager().LayerNameToNumber(ScriptingStringToCpp(name).c_str());
}

float Random_get_value() {
    return NextFloat();
}

float Random_Range(float min, float max) {
    const float f = NextFloat();
    return f * min + (1.0f - f) * max;
}

int32_t RandomRangeInt(int32_t min, int32_t max) {
    if (min == max) {
        return min;
    }
    const uint32_t draw = RandomStateNext(GetRandomState());
    if (min < max) {
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + draw % span);
    }
    const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
    return static_cast<int32_t>(static_cast<uint32_t>(min) - draw % span);
}

} // namespace SmallTypeBindings
