#include "Runtime/ScriptingApi/ScriptSide/CoroutineClasses.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptMember.h"
#include "Platform/ScriptRuntime/ScriptType.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <cstdint>
#include <string>

namespace RododOzavud {

void Coroutine::Finalize() {
    FinalizeAfterRelease(this, [this] { SCRIPT_INTERNAL_CALL(Coroutine, ReleaseCoroutine)(this); });
}

WaitForPredicate* WaitForPredicate::New(System::Func<bool>* predicate) {
    auto* wait = new WaitForPredicate();
    wait->Construct(predicate);
    return wait;
}

WaitWhilePredicate* WaitWhilePredicate::New(System::Func<bool>* predicate) {
    auto* wait = new WaitWhilePredicate();
    wait->Construct(predicate);
    return wait;
}

WaitForSeconds* WaitForSeconds::New(float seconds) {
    auto* wait = static_cast<WaitForSeconds*>(StaticClass()->NewObject());
    wait->Construct(seconds);
    return wait;
}

WaitForFixedUpdate* WaitForFixedUpdate::New() {
    return static_cast<WaitForFixedUpdate*>(StaticClass()->NewObject());
}

WaitForEndOfFrame* WaitForEndOfFrame::New() {
    return static_cast<WaitForEndOfFrame*>(StaticClass()->NewObject());
}

void SetupCoroutine::InvokeMoveNext(System::Collections::IEnumerator* enumerator, void* resultAddress) {
    if (resultAddress == nullptr) {
        ScriptThrow<System::ArgumentException>("result address is null", "resultAddress");
    }
    if (enumerator == nullptr) {
        ScriptThrow<System::NullReferenceException>("");
    }
    *static_cast<uint8_t*>(resultAddress) = enumerator->MoveNext() ? 1 : 0;
}

System::Object* SetupCoroutine::InvokeMember(System::Object* target, System::String* name, System::Object* argument) {
    if (target == nullptr) {
        ScriptThrow<System::NullReferenceException>("");
    }
    const std::string methodName = System::String::ToUtf8(name);
    const int32_t count = argument != nullptr ? 1 : 0;
    ScriptMethod* method = target->GetClass()->FindMethod(methodName, count, ScriptMethodFilter::kInstanceOnly);
    if (method == nullptr) {
        ScriptThrow<System::MissingMethodException>(
            (target->GetClass()->GetFullName() + "." + methodName + " not found").c_str());
    }
    void* slots[1] = {nullptr};
    System::Object* reference = argument;
    if (count == 1) {
        const ScriptType* parameter = method->GetParameterType(0);
        if (parameter->IsReference()) {
            slots[0] = reference;
        } else {
            ScriptClass* parameterClass = parameter->GetClass();
            if (parameterClass == nullptr || !argument->GetClass()->IsSubclassOf(parameterClass)) {
                ScriptThrow<System::ArgumentException>("Object of this type cannot be converted to the parameter type",
                                                       "argument");
            }
            slots[0] = System::Unbox(argument);
        }
    }
    return method->Invoke(target, slots, nullptr);
}

} // namespace RododOzavud
