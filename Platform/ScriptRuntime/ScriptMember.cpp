#include "Platform/ScriptRuntime/ScriptMember.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <new>

const ScriptType* ScriptLazyType::Get() const {
    const ScriptType* type = m_Type.load(std::memory_order_acquire);
    if (type == nullptr && m_Resolver != nullptr) {
        type = m_Resolver();
        m_Type.store(type, std::memory_order_release);
    }
    return type;
}

bool ScriptAttributeList::Has(const ScriptClass* attribute) const {
    for (ScriptClass* klass : m_Classes) {
        if (klass->IsSubclassOf(attribute)) {
            return true;
        }
    }
    return false;
}

void ScriptAttributeList::AddInstance(System::Object* instance) {
    m_Classes.push_back(instance->GetClass());
    m_Instances.push_back(ScriptGCHandleNew(instance));
}

std::vector<System::Object*> ScriptAttributeList::GetInstances(const ScriptClass* attribute) const {
    std::vector<System::Object*> found;
    for (ScriptGCHandle handle : m_Instances) {
        System::Object* instance = ScriptGCHandleGetTarget(handle);
        if (instance != nullptr && instance->GetClass()->IsSubclassOf(attribute)) {
            found.push_back(instance);
        }
    }
    return found;
}

const ScriptType* ScriptMethod::GetParameterType(int32_t index) const {
    if (index < 0 || index >= GetParameterCount()) {
        return nullptr;
    }
    return m_Parameters[static_cast<size_t>(index)].Get();
}

namespace {

// Runs `call`, handing a script exception back through `exception` when it is given.
template <class Call>
System::Object* CatchInto(System::Exception** exception, Call call) {
    if (exception == nullptr) {
        return call();
    }
    *exception = nullptr;
    try {
        return call();
    } catch (const ScriptException& error) {
        *exception = error.GetException();
    } catch (const std::exception& error) {
        // A native failure inside script code still reaches the caller as a script exception.
        *exception = ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "Exception", error.what());
    }
    return nullptr;
}

} // namespace

System::Object* ScriptMethod::Invoke(void* target, void** arguments, System::Exception** exception) const {
    return CatchInto(exception, [&] {
        if (IsInstance() && target == nullptr) {
            ScriptRaiseNullReference();
        }
        return m_Invoker(target, arguments);
    });
}

System::Object* ScriptMethod::InvokeOnBoxed(System::Object* boxed, void** arguments,
                                            System::Exception** exception) const {
    if (m_BoxedInvoker == nullptr) {
        return Invoke(boxed, arguments, exception);
    }
    return CatchInto(exception, [&] { return m_BoxedInvoker(boxed, arguments); });
}
