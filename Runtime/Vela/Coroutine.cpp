#include "Runtime/Vela/Coroutine.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptType.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/AsyncOperation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptObjectServices.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/VelaBehaviour.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kAfterUpdateNextFrame = DelayedCallManager::kRunUpdatePass | DelayedCallManager::kNotBeforeNextFrame;

void Log(const char* message, int32_t mode, const Object* object) {
    WriteScriptLogEntry({message, "", "", 0, "Runtime/Vela/Coroutine", 0, mode,
                         object != nullptr ? object->GetInstanceID() : 0, 0, false});
}
void LogError(const char* message, const Object* object) {
    Log(message, kLogModeScriptError | kLogModeError, object);
}
void LogPlain(const char* message, const Object* object) {
    Log(message, kLogModeScriptLog | kLogModeLog, object);
}

template <class T>
T ReadField(System::Object* object, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + offset, sizeof(T));
    return value;
}

ScriptClass* Common(CommonScriptingEntry entry) {
    return GetCommonScriptingClasses().Class(entry);
}

DelayedCallManager* Delayed() {
    // Slot 8 holds the delayed-call manager or nothing.
    return static_cast<DelayedCallManager*>(GetManagerFromTable(kDelayedCallManager));
}

void ContinueCoroutineCallback(Object* object, void* userData);
void ReleaseCallback(void* userData) {
    ReleaseCoroutineReference(static_cast<Coroutine*>(userData));
}

void Queue(Coroutine* coroutine, int32_t mode, float delay) {
    ++coroutine->refCount;
    if (DelayedCallManager* manager = Delayed()) {
        manager->CallDelayed(&ContinueCoroutineCallback, coroutine->owner->GetInstanceID(), coroutine, &ReleaseCallback,
                             mode, delay, 0.0f);
    } else {
        ReleaseCoroutineReference(coroutine);
    }
}

void ContinueCoroutine(Object* object, Coroutine* coroutine) {
    if (object == nullptr || object != coroutine->owner) {
        LogError("Coroutine continue failure", object);
        return;
    }
    RunCoroutineStep(coroutine);
}

void ContinueCoroutineCallback(Object* object, void* userData) {
    ContinueCoroutine(object, static_cast<Coroutine*>(userData));
}

void LinkFront(VelaBehaviour& behaviour, Coroutine* coroutine) {
    Coroutine*& head = behaviour.CoroutineListHead();
    coroutine->next = head;
    coroutine->previous = nullptr;
    if (head != nullptr) {
        head->previous = coroutine;
    }
    head = coroutine;
    coroutine->linked = true;
}

void Unlink(Coroutine* coroutine) {
    if (coroutine->linked && coroutine->owner != nullptr) {
        Coroutine*& head = coroutine->owner->CoroutineListHead();
        if (coroutine->previous != nullptr) {
            coroutine->previous->next = coroutine->next;
        } else if (head == coroutine) {
            head = coroutine->next;
        }
        if (coroutine->next != nullptr) {
            coroutine->next->previous = coroutine->previous;
        }
    }
    coroutine->next = coroutine->previous = nullptr;
    coroutine->linked = false;
}

void FreeRecord(Coroutine* coroutine) {
    delete coroutine;
}

bool MatchRecord(void* userData, void* matchData) {
    return userData == matchData;
}

void CancelQueued(VelaBehaviour& behaviour, DelayedCallManager::MatchFunction match, void* data) {
    if (DelayedCallManager* manager = Delayed()) {
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &ContinueCoroutineCallback, match, data);
    }
}

bool ReturnsEnumerator(const ScriptMethod* method) {
    const ScriptType* type = method->GetReturnType();
    return type != nullptr && type->GetClass() == System::Collections::IEnumerator::StaticClass();
}

} // namespace

Coroutine* CreateCoroutine(VelaBehaviour& behaviour, System::Object* enumerator, ScriptMethod* creatingMethod) {
    ScriptClass* enumeratorInterface = System::Collections::IEnumerator::StaticClass();
    ScriptMethod* moveNext = nullptr;
    ScriptMethod* current = nullptr;
    if (enumerator != nullptr) {
        ScriptClass* klass = enumerator->GetClass();
        moveNext = klass->GetVirtualMethod(enumeratorInterface->FindMethod("MoveNext", 0));
        current = klass->GetVirtualMethod(enumeratorInterface->FindMethod("get_Current", 0));
    }
    if (moveNext == nullptr || current == nullptr) {
        char message[512];
        if (creatingMethod != nullptr) {
            std::snprintf(message, sizeof(message), "Coroutine '%s' couldn't be started!",
                          creatingMethod->GetName().c_str());
        } else {
            std::snprintf(message, sizeof(message), "Coroutine couldn't be started!");
        }
        LogPlain(message, &behaviour);
        return nullptr;
    }
    auto* coroutine = new Coroutine();
    coroutine->enumerator = enumerator;
    coroutine->handle = ScriptGCHandleNew(enumerator);
    coroutine->creatingMethod = creatingMethod;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->owner = &behaviour;
    coroutine->refCount = 1;
    LinkFront(behaviour, coroutine);
    RunCoroutineStep(coroutine);
    const int32_t count = coroutine->refCount;
    ReleaseCoroutineReference(coroutine);
    return count < 2 ? nullptr : coroutine;
}

System::Object* WrapCoroutine(Coroutine* coroutine) {
    ScriptClass* klass = Common(kCommonCoroutine);
    if (coroutine == nullptr || klass == nullptr) {
        return nullptr;
    }
    System::Object* object = klass->NewObject();
    if (object == nullptr) {
        return nullptr;
    }
    coroutine->referencedFromScript = true;
    std::memcpy(reinterpret_cast<char*>(object) + kCoroutineNativeOffset, &coroutine, sizeof(coroutine));
    return object;
}

void RunCoroutineStep(Coroutine* coroutine) {
    ++coroutine->refCount;
    bool raised = false;
    const bool more = CoroutineMoveNext(coroutine, raised);
    const int32_t count = coroutine->refCount;
    ReleaseCoroutineReference(coroutine);
    if (count == 1 || raised) {
        return;
    }
    if (!more) {
        if (Coroutine* waiter = coroutine->continuation) {
            waiter->awaited = nullptr;
            coroutine->continuation = nullptr;
            if (waiter->owner != nullptr) {
                RunCoroutineStep(waiter);
            }
            ReleaseCoroutineReference(waiter);
        }
        return;
    }
    if (coroutine->owner != nullptr) {
        ProcessCoroutineCurrent(coroutine);
    }
}

bool CoroutineMoveNext(Coroutine* coroutine, bool& raisedOut) {
    raisedOut = false;
    ScriptingInvocation invocation(GetCommonScriptingClasses().Method(kCommonSetupCoroutine_InvokeMoveNext));
    if (invocation.method == nullptr) {
        return false;
    }
    bool result = false;
    invocation.Arguments().AddObject(coroutine->enumerator);
    invocation.Arguments().AddIntPtr(&result);
    invocation.objectInstanceIDContextForException = coroutine->owner->GetInstanceID();
    System::Exception* raised = nullptr;
    invocation.Invoke(&raised);
    raisedOut = raised != nullptr;
    return !raisedOut && result;
}

void ProcessCoroutineCurrent(Coroutine* coroutine) {
    ScriptingInvocationNoArgs invocation(coroutine->current);
    invocation.object = coroutine->enumerator;
    invocation.objectInstanceIDContextForException = coroutine->owner->GetInstanceID();
    System::Exception* raised = nullptr;
    System::Object* value = invocation.Invoke(&raised);
    if (raised != nullptr) {
        return;
    }
    if (value == nullptr) {
        Queue(coroutine, kAfterUpdateNextFrame, 0.0f);
        return;
    }
    HandleCoroutineYield(coroutine, value);
}

namespace {

void ResumeAfterDownload(void* coroutine) {
    auto* record = static_cast<Coroutine*>(coroutine);
    ContinueCoroutine(record->owner, record);
}

void ReleaseAfterDownload(void* coroutine) {
    ReleaseCoroutineReference(static_cast<Coroutine*>(coroutine));
}

} // namespace

void HandleCoroutineYield(Coroutine* coroutine, System::Object* value) {
    ScriptClass* klass = value->GetClass();
    auto is = [&](CommonScriptingEntry entry) {
        ScriptClass* common = Common(entry);
        return common != nullptr && klass->IsSubclassOf(common);
    };
    if (is(kCommonWaitForSeconds)) {
        Queue(coroutine, kAfterUpdateNextFrame, ReadField<float>(value, kWaitForSecondsOffset));
        return;
    }
    if (is(kCommonWaitForFixedUpdate)) {
        Queue(coroutine, DelayedCallManager::kRunFixedStep, 0.0f);
        return;
    }
    if (is(kCommonWaitForEndOfFrame)) {
        Queue(coroutine, DelayedCallManager::kRunEndOfFrame, -1.0f);
        return;
    }
    if (klass->IsSubclassOf(System::Collections::IEnumerator::StaticClass())) {
        ++coroutine->refCount;
        Coroutine* nested = CreateCoroutine(*coroutine->owner, value, nullptr);
        if (nested != nullptr) {
            nested->continuation = coroutine;
            coroutine->awaited = nested;
            return;
        }
        --coroutine->refCount;
        Queue(coroutine, kAfterUpdateNextFrame, 0.0f);
        return;
    }
    if (is(kCommonCoroutine)) {
        auto* target = ReadField<Coroutine*>(value, kCoroutineNativeOffset);
        if (target == nullptr) {
            return;
        }
        if (target->done) {
            ContinueCoroutine(coroutine->owner, coroutine);
            return;
        }
        if (target->continuation != nullptr) {
            LogPlain("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait "
                     "for another coroutine!",
                     coroutine->owner);
            return;
        }
        ++coroutine->refCount;
        target->continuation = coroutine;
        coroutine->awaited = target;
        return;
    }
    if (is(kCommonWWW)) {
        auto* download = ReadField<WWW*>(value, kWWWNativeOffset);
        if (download == nullptr) {
            return;
        }
        ++coroutine->refCount;
        WWW::WaitInCoroutine(download, &ResumeAfterDownload, coroutine->owner, coroutine, &ReleaseAfterDownload);
        return;
    }
    if (is(kCommonAsyncOperation)) {
        auto* operation = ReadField<AsyncOperation*>(value, kAsyncOperationNativeOffset);
        ++coroutine->refCount;
        if (operation != nullptr && !operation->IsDone()) {
            if (!operation->HasCoroutineCallback()) {
                operation->SetCoroutineCallback(&ContinueCoroutineCallback, coroutine->owner, coroutine,
                                                &ReleaseCallback);
                ReleaseAsyncOperation(coroutine->awaitedOperation);
                coroutine->awaitedOperation = operation;
                operation->Retain();
                return;
            }
            LogError("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                     "operation can only be yielded once.",
                     coroutine->owner);
        }
        --coroutine->refCount;
    }
    Queue(coroutine, kAfterUpdateNextFrame, 0.0f);
}

void ReleaseCoroutineReference(Coroutine* coroutine) {
    if (--coroutine->refCount > 0) {
        return;
    }
    coroutine->done = true;
    if (Coroutine* waiter = coroutine->continuation) {
        coroutine->continuation = nullptr;
        waiter->awaited = nullptr;
        ReleaseCoroutineReference(waiter);
    }
    if (Coroutine* awaited = coroutine->awaited) {
        awaited->continuation = nullptr;
        coroutine->awaited = nullptr;
    }
    Unlink(coroutine);
    if (AsyncOperation* operation = coroutine->awaitedOperation) {
        coroutine->awaitedOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    ScriptGCHandleFree(coroutine->handle);
    coroutine->handle = 0;
    if (!coroutine->referencedFromScript) {
        FreeRecord(coroutine);
    }
}

void ReleaseCoroutineFromScript(Coroutine* coroutine) {
    if (coroutine == nullptr || !coroutine->referencedFromScript) {
        return;
    }
    if (coroutine->refCount == 0) {
        if (coroutine->IsInList()) {
            LogError("coroutine->IsInList()", nullptr);
            Unlink(coroutine);
        }
        FreeRecord(coroutine);
        return;
    }
    coroutine->referencedFromScript = false;
}

void RemoveCoroutine(Coroutine* coroutine) {
    Unlink(coroutine);
    coroutine->owner = nullptr;
    if (Coroutine* awaited = coroutine->awaited) {
        awaited->continuation = nullptr;
        coroutine->awaited = nullptr;
        ReleaseCoroutineReference(coroutine);
    } else if (coroutine->awaitedOperation != nullptr) {
        ReleaseCoroutineReference(coroutine);
    }
}

namespace {

// Cancels the record's queued calls (their clean-up releases their references) and removes it; the
// reference held here keeps it from being freed in between.
void StopRecord(VelaBehaviour& behaviour, Coroutine* coroutine) {
    ++coroutine->refCount;
    CancelQueued(behaviour, &MatchRecord, coroutine);
    if (coroutine->IsInList()) {
        RemoveCoroutine(coroutine);
    }
    ReleaseCoroutineReference(coroutine);
}

// The pending resumptions of every matching coroutine are cancelled and the first match is stopped. A
// later match whose resumption was cancelled is removed as well: nothing would ever resume it, and it would
// stay in the list unfinished. One waiting for something else (no resumption queued) goes on.
template <class Matches>
void StopMatching(VelaBehaviour& behaviour, Matches matches) {
    dynamic_array<Coroutine*> matching(kMemTempAlloc);
    for (Coroutine* c = behaviour.CoroutineListHead(); c != nullptr; c = c->next) {
        if (matches(*c)) {
            matching.push_back(c);
        }
    }
    if (matching.empty()) {
        return;
    }
    // Held while the others stop: stopping one may end another that waits for it.
    for (Coroutine* c : matching) {
        ++c->refCount;
    }
    DelayedCallManager* manager = Delayed();
    for (size_t i = 0; i < matching.size(); ++i) {
        Coroutine* c = matching[i];
        const bool pending = manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(),
                                                                           &ContinueCoroutineCallback, &MatchRecord, c);
        if ((i == 0 || pending) && c->IsInList() && c->owner == &behaviour) {
            StopRecord(behaviour, c);
        }
    }
    for (Coroutine* c : matching) {
        ReleaseCoroutineReference(c);
    }
}

} // namespace

void StopCoroutineByName(VelaBehaviour& behaviour, const char* name) {
    StopMatching(behaviour, [&](const Coroutine& c) {
        return c.creatingMethod != nullptr && c.creatingMethod->GetName() == name;
    });
}

void StopCoroutineByEnumerator(VelaBehaviour& behaviour, System::Object* enumerator) {
    if (enumerator != nullptr) {
        StopMatching(behaviour, [&](const Coroutine& c) { return c.enumerator == enumerator; });
    }
}

void StopCoroutineByHandle(VelaBehaviour& behaviour, Coroutine* coroutine) {
    if (coroutine != nullptr && coroutine->IsInList() && coroutine->owner == &behaviour) {
        StopRecord(behaviour, coroutine);
    }
}

void StopAllCoroutines(VelaBehaviour& behaviour) {
    if (behaviour.CoroutineListHead() == nullptr) {
        return;
    }
    CancelQueued(behaviour, nullptr, nullptr);
    while (Coroutine* head = behaviour.CoroutineListHead()) {
        RemoveCoroutine(head);
    }
}

// ---- starting

System::Object* StartCoroutineManaged(VelaBehaviour& behaviour, System::Object* enumerator) {
    if (behaviour.GetGameObjectPtr() == nullptr || !behaviour.IsActiveInHierarchy()) {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Coroutine couldn't be started because the the game object '%s' is inactive!",
                      behaviour.GetName());
        LogError(message, &behaviour);
        return nullptr;
    }
    return WrapCoroutine(CreateCoroutine(behaviour, enumerator, nullptr));
}

System::Object* StartCoroutineByName(VelaBehaviour& behaviour, const char* methodName, System::Object* value) {
    char message[512];
    if (behaviour.GetGameObjectPtr() == nullptr || !behaviour.IsActiveInHierarchy()) {
        std::snprintf(message, sizeof(message),
                      "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", methodName,
                      behaviour.GetName());
        LogError(message, &behaviour);
        return nullptr;
    }
    ScriptMethod* method =
        FindScriptingMethod(behaviour.GetClass(), methodName, -1, MethodSearchFilter::kInstanceMethodsOnly);
    if (method == nullptr) {
        std::snprintf(message, sizeof(message), "Coroutine '%s' couldn't be started!", methodName);
        LogError(message, &behaviour);
        return nullptr;
    }
    return WrapCoroutine(CallMethodStartingCoroutine(behaviour, method, value));
}

Coroutine* CallMethodStartingCoroutine(VelaBehaviour& behaviour, ScriptMethod* method, System::Object* value) {
    System::Exception* raised = nullptr;
    System::Object* result = CallMethodWithValue(behaviour, method, value, &raised);
    if (raised != nullptr) {
        LogScriptException(raised, behaviour.GetInstanceID());
        return nullptr;
    }
    return result != nullptr ? StartCoroutineFromResult(behaviour, method, result) : nullptr;
}

Coroutine* StartCoroutineFromResult(VelaBehaviour& behaviour, ScriptMethod* method, System::Object* result) {
    if (method == nullptr || result == nullptr || !ReturnsEnumerator(method)) {
        return nullptr;
    }
    return CreateCoroutine(behaviour, result, method);
}

// ---- calls with one value

System::Object* CallMethodWithValue(VelaBehaviour& behaviour, ScriptMethod* method, System::Object* value,
                                    System::Exception** exception) {
    *exception = nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    invocation.logException = false;
    const int32_t parameters = method->GetParameterCount();
    if (parameters == 0) {
        return invocation.Invoke(exception);
    }
    if (value == nullptr || parameters > 1) {
        char message[1024];
        const ScriptClass* klass = behaviour.GetClass();
        std::snprintf(message, sizeof(message),
                      value == nullptr
                          ? "Failed to call function %s of class %s\nCalling function %s with no parameters "
                            "but the function requires %d."
                          : "Failed to call function %s of class %s\nCalling function %s with 1 parameter "
                            "but the function requires %d.",
                      method->GetName().c_str(), klass != nullptr ? klass->GetName().c_str() : "",
                      method->GetName().c_str(), parameters);
        LogError(message, &behaviour);
        return nullptr;
    }
    const ScriptType* parameter = method->GetParameterType(0);
    ScriptClass* valueClass = value->GetClass();
    ScriptingArguments& arguments = invocation.Arguments();
    const auto code = static_cast<int32_t>(parameter->GetCode());
    const ScriptType& valueType = *valueClass->GetType();
    const auto valueCode = static_cast<int32_t>(valueType.GetCode());
    constexpr int32_t kI4 = 8, kR4 = 12, kR8 = 13;
    double converted = 0.0;
    if (code >= 2 && code <= 13) {
        void* data = valueClass->IsValueType() ? System::Unbox(value) : nullptr;
        if (data != nullptr && valueCode == code) {
            arguments.AddStruct(data);
        } else if (data != nullptr) {
            double number = 0.0;
            bool known = true;
            switch (valueCode) {
                case kI4:
                    number = *static_cast<int32_t*>(data);
                    break;
                case kR4:
                    number = *static_cast<float*>(data);
                    break;
                case kR8:
                    number = *static_cast<double*>(data);
                    break;
                default:
                    known = false;
            }
            if (known && code == kI4) {
                arguments.AddInt(static_cast<int32_t>(number));
            } else if (known && code == kR4) {
                arguments.AddFloat(static_cast<float>(number));
            } else if (known && code == kR8) {
                converted = number;
                arguments.AddStruct(&converted);
            }
        }
    } else if (code == 14) {
        if (valueClass == System::String::StaticClass()) {
            arguments.AddObject(value);
        }
    } else if (code == 17) {
        if (valueClass == parameter->GetClass()) {
            arguments.AddStruct(System::Unbox(value));
        }
    } else if (code == 18) {
        if (parameter->GetClass() != nullptr && valueClass->IsSubclassOf(parameter->GetClass())) {
            arguments.AddObject(value);
        }
    } else if (code == 28) {
        arguments.AddObject(value);
    }
    if (arguments.Count() == 0) {
        ScriptingInvocation member(GetCommonScriptingClasses().Method(kCommonSetupCoroutine_InvokeMember));
        if (member.method == nullptr) {
            return nullptr;
        }
        member.logException = false;
        member.objectInstanceIDContextForException = behaviour.GetInstanceID();
        member.Arguments().AddObject(behaviour.GetInstance());
        member.Arguments().AddString(method->GetName().c_str());
        member.Arguments().AddObject(value);
        return member.Invoke(exception);
    }
    return invocation.Invoke(exception);
}

// ---- delayed invocation

namespace {

void InvokeCallback(Object* object, void* userData) {
    auto* behaviour = dynamic_cast<VelaBehaviour*>(object);
    if (behaviour != nullptr && behaviour->GetInstance() != nullptr) {
        behaviour->CallMethodByName(static_cast<const char*>(userData));
    }
}
void FreeName(void* userData) {
    delete[] static_cast<char*>(userData);
}
bool MatchInvokeName(void* userData, void* matchData) {
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
}

} // namespace

void InvokeDelayed(VelaBehaviour& behaviour, const char* methodName, float delay, float repeatRate) {
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f)) {
        RaiseDirevException("Invoke repeat rate has to be larger than 0.00001F)");
    }
    const char* name = methodName != nullptr ? methodName : "";
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    if (DelayedCallManager* manager = Delayed()) {
        manager->CallDelayed(&InvokeCallback, behaviour.GetInstanceID(), copy, &FreeName,
                             DelayedCallManager::kRunFixedStep | DelayedCallManager::kRunUpdatePass, delay, repeatRate);
    } else {
        FreeName(copy);
    }
}

void CancelInvokeByName(VelaBehaviour& behaviour, const char* name) {
    if (DelayedCallManager* manager = Delayed()) {
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeCallback, &MatchInvokeName,
                                   const_cast<char*>(name != nullptr ? name : ""));
    }
}

void CancelAllInvokes(VelaBehaviour& behaviour) {
    if (DelayedCallManager* manager = Delayed()) {
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeCallback, nullptr, nullptr);
    }
}

bool IsInvokingAny(const VelaBehaviour& behaviour) {
    DelayedCallManager* manager = Delayed();
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}

bool IsInvokingByName(const VelaBehaviour& behaviour, const char* name) {
    DelayedCallManager* manager = Delayed();
    return manager != nullptr && manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeCallback, &MatchInvokeName,
                                                         const_cast<char*>(name != nullptr ? name : ""));
}

// ---- messages by name

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, System::Object* value) {
    if (!gameObject.IsActiveInHierarchy() || gameObject.GetComponentCount() == 0) {
        return false;
    }
    const int32_t id = gameObject.GetInstanceID();
    bool called = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        auto* behaviour = dynamic_cast<VelaBehaviour*>(&gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr) {
            continue;
        }
        ScriptMethod* method = behaviour->FindInstanceMethod(methodName);
        if (method == nullptr) {
            continue;
        }
        CallMethodStartingCoroutine(*behaviour, method, value);
        if (InstanceIDToObject(id) == nullptr) {
            return true;
        }
        called = true;
    }
    return called;
}

bool SendMessageUpwards(GameObject& gameObject, const char* methodName, System::Object* value) {
    bool called = SendMessageToGameObject(gameObject, methodName, value);
    Transform* transform = gameObject.GetTransformComponent();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent()) {
        called |= SendMessageToGameObject(parent->GetGameObject(), methodName, value);
    }
    return called;
}

bool BroadcastMessage(GameObject& gameObject, const char* methodName, System::Object* value) {
    const int32_t id = gameObject.GetInstanceID();
    bool called = SendMessageToGameObject(gameObject, methodName, value);
    if (InstanceIDToObject(id) == nullptr) {
        return called;
    }
    Transform* transform = gameObject.GetTransformComponent();
    if (transform == nullptr) {
        return called;
    }
    std::vector<int32_t> children;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i) {
        children.push_back(transform->GetChild(i).GetGameObject().GetInstanceID());
    }
    for (const int32_t& child : children) {
        if (auto* next = dynamic_cast<GameObject*>(InstanceIDToObject(child))) {
            called |= BroadcastMessage(*next, methodName, value);
        }
    }
    return called;
}

// ---- releases from the script side's finaliser thread

namespace {

struct PendingReleases {
    Mutex mutex;
    std::vector<Coroutine*> records;
    std::vector<std::pair<void (*)(void*), void*>> others;
};
PendingReleases& Pending() {
    static PendingReleases* pending = new PendingReleases();
    return *pending;
}

} // namespace

void QueueCoroutineReleaseFromScript(Coroutine* coroutine) {
    if (coroutine == nullptr) {
        return;
    }
    PendingReleases& pending = Pending();
    Mutex::AutoLock lock(pending.mutex);
    pending.records.push_back(coroutine);
}

void QueueMainThreadRelease(void (*release)(void* object), void* object) {
    if (release == nullptr || object == nullptr) {
        return;
    }
    PendingReleases& pending = Pending();
    Mutex::AutoLock lock(pending.mutex);
    pending.others.emplace_back(release, object);
}

void ReleaseOnMainThread(void (*release)(void* object), void* object) {
    if (CurrentThreadIsMainThread()) {
        release(object);
    } else {
        QueueMainThreadRelease(release, object);
    }
}

void ReleaseQueuedCoroutines() {
    std::vector<Coroutine*> records;
    std::vector<std::pair<void (*)(void*), void*>> others;
    {
        PendingReleases& pending = Pending();
        Mutex::AutoLock lock(pending.mutex);
        records.swap(pending.records);
        others.swap(pending.others);
    }
    for (Coroutine* coroutine : records) {
        ReleaseCoroutineFromScript(coroutine);
    }
    for (auto [release, object] : others) {
        release(object);
    }
}
