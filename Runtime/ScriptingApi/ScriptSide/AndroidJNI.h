#pragma once

// The script-facing Java bridge. There is no Java machine on this platform: every call answers the zero
// value of its result and has no effect, so bridge code written for other platforms runs unchanged.

#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// One argument of a Java call; accepted and ignored.
struct jvalue {
    int64_t j = 0;
};
static_assert(sizeof(jvalue) == 8);

// Their static members are the bridge's internal calls, registered from its rows.
class AndroidJNI final : public System::Object {
    SCRIPT_OBJECT(AndroidJNI, System::Object)
};

class AndroidJNIHelper final : public System::Object {
    SCRIPT_OBJECT(AndroidJNIHelper, System::Object)
};

void RegisterAndroidJNIClasses(ScriptImage* engine);

} // namespace RododOzavud
