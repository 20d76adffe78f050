#pragma once

// Coroutines of script components: enumerators stepped once per wait through the delayed-call manager;
// delayed invocation of methods by name; messages sent by name to the script components of game objects.
// Main thread only.

#include "Platform/ScriptRuntime/ScriptGCHandle.h"

#include <cstddef>
#include <cstdint>

class AsyncOperation;
class GameObject;
class ScriptMethod;
class VelaBehaviour;
namespace System {
class Object;
class Exception;
} // namespace System

struct Coroutine {
    Coroutine* next = nullptr;
    Coroutine* previous = nullptr;
    System::Object* enumerator = nullptr;
    ScriptGCHandle handle = 0;
    ScriptMethod* creatingMethod = nullptr;
    ScriptMethod* moveNext = nullptr;
    ScriptMethod* current = nullptr;
    VelaBehaviour* owner = nullptr;
    int32_t refCount = 0;
    bool referencedFromScript = false;
    bool done = false;
    Coroutine* continuation = nullptr;
    Coroutine* awaited = nullptr;
    AsyncOperation* awaitedOperation = nullptr;

    bool linked = false;

    bool IsInList() const { return linked; }
};

// The script Coroutine object's field that holds the record.
constexpr size_t kCoroutineNativeOffset = 16;
constexpr size_t kWaitForSecondsOffset = 16;
constexpr size_t kAsyncOperationNativeOffset = 16;
// The script WWW object's field that holds the native download.
constexpr size_t kWWWNativeOffset = 16;

System::Object* StartCoroutineManaged(VelaBehaviour& behaviour, System::Object* enumerator);
System::Object* StartCoroutineByName(VelaBehaviour& behaviour, const char* methodName, System::Object* value);
Coroutine* CallMethodStartingCoroutine(VelaBehaviour& behaviour, ScriptMethod* method, System::Object* value);
Coroutine* StartCoroutineFromResult(VelaBehaviour& behaviour, ScriptMethod* method, System::Object* result);
Coroutine* CreateCoroutine(VelaBehaviour& behaviour, System::Object* enumerator, ScriptMethod* creatingMethod);
System::Object* WrapCoroutine(Coroutine* coroutine);
void RunCoroutineStep(Coroutine* coroutine);
// The enumerator's next step through SetupCoroutine.InvokeMoveNext; false also when it raised.
bool CoroutineMoveNext(Coroutine* coroutine, bool& raised);
void ProcessCoroutineCurrent(Coroutine* coroutine);
void HandleCoroutineYield(Coroutine* coroutine, System::Object* value);
void ReleaseCoroutineReference(Coroutine* coroutine);
void RemoveCoroutine(Coroutine* coroutine);
void StopCoroutineByName(VelaBehaviour& behaviour, const char* name);
void StopCoroutineByEnumerator(VelaBehaviour& behaviour, System::Object* enumerator);
void StopCoroutineByHandle(VelaBehaviour& behaviour, Coroutine* coroutine);
void StopAllCoroutines(VelaBehaviour& behaviour);
// From the script Coroutine object's release; only on the main thread.
void ReleaseCoroutineFromScript(Coroutine* coroutine);
// The script Coroutine object's finaliser runs on the runtime's finaliser thread: it queues the release,
// and the frame does the queued ones on the main thread (records are main-thread data).
void QueueCoroutineReleaseFromScript(Coroutine* coroutine);
// Other script finalisers (operations, downloads) queue the release of their engine object the same way:
// `release` runs with `object` on the main thread at the frame's queued releases.
void QueueMainThreadRelease(void (*release)(void* object), void* object);
// `release` with `object` now on the main thread, queued as above from any other thread.
void ReleaseOnMainThread(void (*release)(void* object), void* object);
void ReleaseQueuedCoroutines();

System::Object* CallMethodWithValue(VelaBehaviour& behaviour, ScriptMethod* method, System::Object* value,
                                    System::Exception** exception);

void InvokeDelayed(VelaBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
void CancelInvokeByName(VelaBehaviour& behaviour, const char* name);
void CancelAllInvokes(VelaBehaviour& behaviour);
bool IsInvokingAny(const VelaBehaviour& behaviour);
bool IsInvokingByName(const VelaBehaviour& behaviour, const char* name);

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, System::Object* value);
bool SendMessageUpwards(GameObject& gameObject, const char* methodName, System::Object* value);
bool BroadcastMessage(GameObject& gameObject, const char* methodName, System::Object* value);
