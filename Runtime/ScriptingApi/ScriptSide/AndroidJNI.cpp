#include "Runtime/ScriptingApi/ScriptSide/AndroidJNI.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud {

namespace {

constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;

// The script member of a row: its arguments passed to the internal call as they are.
template <class Row, class Signature = typename Row::Signature>
struct ForwardToRow;
template <class Row, class R, class... P>
struct ForwardToRow<Row, R(P...)> {
    static R Call(P... arguments) { return InternalCallOf<Row>::Get()(arguments...); }
};

#define VESPRIN_JAVA_MEMBER(Id, OwnerType, Name, Kind, Binding, ...)                                                   \
    .Method<&ForwardToRow<InternalCallRows::Id##_##Name>::Call>(#Name, kStatic)

} // namespace

void RegisterAndroidJNIClasses(ScriptImage* engine) {
    ScriptClassBuilder<jvalue>(engine, "RododOzavud", "jvalue")
        .Field("j", SCRIPT_FIELD(jvalue, j), ScriptFieldFlags::kPublic);
    ScriptClassBuilder<AndroidJNI>(engine, "RododOzavud", "AndroidJNI")
        .Flags(ScriptClassFlags::kSealed) VESPRIN_INTERNAL_CALLS_AndroidJNI(VESPRIN_JAVA_MEMBER);
    ScriptClassBuilder<AndroidJNIHelper>(engine, "RododOzavud", "AndroidJNIHelper")
        .Flags(ScriptClassFlags::kSealed) VESPRIN_INTERNAL_CALLS_AndroidJNIHelper(VESPRIN_JAVA_MEMBER);
}

} // namespace RododOzavud
