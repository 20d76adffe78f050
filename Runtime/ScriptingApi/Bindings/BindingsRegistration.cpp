// The native bindings' part of start-up: one registration function per script class, run in ascending
// order of the classes' full names compared without regard to case, each registering its calls one step
// per call.
#include "Runtime/Platform/GameCenter/GameCenterInternalCalls.h"
#include "Runtime/Platform/Notifications/NotificationInternalCalls.h"
#include "Runtime/Player/InternalCalls.h"
#include "Runtime/ScriptingApi/Bindings/ApplicationBindings.h"
#include "Runtime/ScriptingApi/Bindings/BehaviourBindings.h"
#include "Runtime/ScriptingApi/Bindings/CameraBindings.h"
#include "Runtime/ScriptingApi/Bindings/ComponentBindings.h"
#include "Runtime/ScriptingApi/Bindings/DebugBindings.h"
#include "Runtime/ScriptingApi/Bindings/DirectorBindings.h"
#include "Runtime/ScriptingApi/Bindings/GameObjectBindings.h"
#include "Runtime/ScriptingApi/Bindings/InputBindings.h"
#include "Runtime/ScriptingApi/Bindings/InternalCallRegistration.h"
#include "Runtime/ScriptingApi/Bindings/JavaBridgeBindings.h"
#include "Runtime/ScriptingApi/Bindings/LightBindings.h"
#include "Runtime/ScriptingApi/Bindings/LoadingBindings.h"
#include "Runtime/ScriptingApi/Bindings/MaterialBindings.h"
#include "Runtime/ScriptingApi/Bindings/MathBindings.h"
#include "Runtime/ScriptingApi/Bindings/ObjectBindings.h"
#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"
#include "Runtime/ScriptingApi/Bindings/PlayerPrefsBindings.h"
#include "Runtime/ScriptingApi/Bindings/RecordBindings.h"
#include "Runtime/ScriptingApi/Bindings/RectTransformBindings.h"
#include "Runtime/ScriptingApi/Bindings/RendererBindings.h"
#include "Runtime/ScriptingApi/Bindings/SceneBindings.h"
#include "Runtime/ScriptingApi/Bindings/SmallTypeBindings.h"
#include "Runtime/ScriptingApi/Bindings/TextureBindings.h"
#include "Runtime/ScriptingApi/Bindings/TimeBindings.h"
#include "Runtime/ScriptingApi/Bindings/TransformBindings.h"
#include "Runtime/ScriptingApi/Bindings/WebBindings.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <iterator>

namespace {

// Registers one call: its own function, so a failing registration names its row.
template <class Row, typename InternalCallOf<Row>::Function Binding>
void RegisterInternalCallRow() {
    ScriptRegisterInternalCall(InternalCallOf<Row>::kRegistrationName.data(), Binding);
}

#define VESPRIN_REGISTER_ROW(Id, OwnerType, Method, Kind, Binding, ...)                                                \
    RegisterInternalCallRow<InternalCallRows::Id##_##Method, &Binding>();
#define VESPRIN_CLASS_REGISTRAR(Id, OwnerType)                                                                         \
    void Register##Id##InternalCalls() {                                                                               \
        VESPRIN_INTERNAL_CALLS_##Id(VESPRIN_REGISTER_ROW)                                                              \
    }
VESPRIN_INTERNAL_CALL_CLASSES(VESPRIN_CLASS_REGISTRAR)

#define VESPRIN_CLASS_ENTRY(Id, OwnerType) {ScriptTypeName<OwnerType*>::value, &Register##Id##InternalCalls},
const InternalCallClassRegistrar kClasses[] = {VESPRIN_INTERNAL_CALL_CLASSES(VESPRIN_CLASS_ENTRY)};

} // namespace

size_t GetInternalCallClassRegistrars(InternalCallClassRegistrar* out, size_t capacity) {
    const size_t count = std::min(capacity, std::size(kClasses));
    std::copy_n(kClasses, count, out);
    std::stable_sort(out, out + count, [](const InternalCallClassRegistrar& a, const InternalCallClassRegistrar& b) {
        // The names are zero-terminated: the table's joined names keep their terminator.
        return StrICmp(a.fullName.data(), b.fullName.data()) < 0;
    });
    return count;
}

size_t GetInternalCallClassCount() {
    return std::size(kClasses);
}

void RegisterScriptingApiInternalCalls() {
    InternalCallClassRegistrar ordered[std::size(kClasses)];
    const size_t count = GetInternalCallClassRegistrars(ordered, std::size(ordered));
    for (size_t i = 0; i < count; ++i) {
        ordered[i].registerCalls();
    }
}

namespace {

const bool gRegistered = [] {
    AddInternalCallRegistrar(&RegisterScriptingApiInternalCalls);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_ScriptingBindings);
