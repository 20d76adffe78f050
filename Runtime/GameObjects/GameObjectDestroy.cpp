// Destroying components and game objects, and delete batches. A batch's objects leave the identifier map
// on the main thread under the registry lock; their destructors run and their memory is freed on the
// "BatchDeleteObjects" worker, which reads batches from a 1 MiB command stream: a count, then that many
// object pointers (null for unused slots); a count of 0 ends the worker.
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StreamBuffer.h"
#include "Runtime/Utilities/StringUtility.h"

#include <string>

namespace {

constexpr int32_t kMaxBatchSize = 256;
constexpr uint32_t kCommandStreamSize = 1024 * 1024;
constexpr int32_t kDeactivateForDestroy = 2;
constexpr int32_t kDeactivateComponentDestroyed = 1;

constexpr const char* kDestroyingTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kDestroyWhileActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

struct BatchDeleteWorker {
    Thread thread;
    StreamBuffer stream;
};
BatchDeleteWorker* gWorker = nullptr;
DeleteBatchObserver gObserver = nullptr;

void* BatchDeleteLoop(void* userData) {
    StreamBuffer& stream = static_cast<BatchDeleteWorker*>(userData)->stream;
    for (;;) {
        const int32_t count = stream.ReadValue<int32_t>();
        if (count == 0) {
            stream.ReleaseReads();
            return nullptr;
        }
        auto* objects =
            static_cast<Object* const*>(stream.GetReadPointer(static_cast<uint32_t>(count) * sizeof(Object*), 8));
        for (int32_t i = 0; i < count; ++i) {
            if (objects[i] != nullptr) {
                DeleteUnregisteredObject(objects[i]);
            }
        }
        stream.ReleaseReads();
    }
}

// Up to 256 objects deleted together. Without the worker the slots are local and the deletion
// completes on the committing thread.
class DeleteBatch {
public:
    explicit DeleteBatch(size_t total) { Open(total); }
    ~DeleteBatch() { Commit(); }
    DeleteBatch(const DeleteBatch&) = delete;
    DeleteBatch& operator=(const DeleteBatch&) = delete;

    void Add(Object* object) {
        if (object != nullptr && object->IsPersistent()) {
            if (PersistentManagerServices* persistent = GetPersistentManagerServices()) {
                persistent->MakeObjectUnpersistent(object->GetInstanceID(), 1);
            }
        }
        if (m_Used == m_Capacity) {
            Commit();
            Open(kMaxBatchSize);
        }
        m_Slots[m_Used++] = object;
    }

    void Commit() {
        if (m_Slots == nullptr) {
            return;
        }
        {
            Mutex::AutoLock lock(GetObjectRegistryLock());
            for (int32_t i = 0; i < m_Used; ++i) {
                if (m_Slots[i] != nullptr) {
                    UnregisterObjectNoLock(m_Slots[i]);
                }
            }
        }
        for (int32_t i = m_Used; i < m_Capacity; ++i) {
            m_Slots[i] = nullptr;
        }
        if (gObserver != nullptr) {
            gObserver(m_Capacity, m_Used);
        }
        if (gWorker != nullptr) {
            gWorker->stream.SubmitWrites();
        } else {
            for (int32_t i = 0; i < m_Used; ++i) {
                if (m_Slots[i] != nullptr) {
                    DeleteUnregisteredObject(m_Slots[i]);
                }
            }
        }
        m_Slots = nullptr;
    }

private:
    void Open(size_t total) {
        m_Capacity = static_cast<int32_t>(total < kMaxBatchSize ? total : kMaxBatchSize);
        m_Used = 0;
        if (gWorker != nullptr) {
            gWorker->stream.WriteValue<int32_t>(m_Capacity);
            m_Slots = static_cast<Object**>(
                gWorker->stream.GetWritePointer(static_cast<uint32_t>(m_Capacity) * sizeof(Object*), 8));
        } else {
            m_Slots = m_Local;
        }
    }

    Object* m_Local[kMaxBatchSize];
    Object** m_Slots = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Used = 0;
};

bool IsActivatingOrParentIs(GameObject& gameObject) {
    if (gameObject.IsActivating()) {
        return true;
    }
    Transform* transform = gameObject.GetTransformComponent();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsActivating();
}

// Parent before children. Answers the number of objects marked.
size_t PrepareForDestroy(GameObject& gameObject) {
    if (gameObject.IsActivating()) {
        ReportError(kDestroyWhileActivating, gameObject.GetInstanceID());
        return 0;
    }
    gameObject.WillDestroyGameObject();
    size_t total = gameObject.GetComponentCount() + 1;
    if (Transform* transform = gameObject.GetTransformComponent()) {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i) {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr()) {
                total += PrepareForDestroy(*child);
            }
        }
    }
    return total;
}

// Children before parents. A game object that the preparation skipped keeps its subtree alive: it is
// only cut from its parent, which is about to go.
void AddHierarchyToBatch(GameObject& gameObject, DeleteBatch& batch) {
    Transform* transform = gameObject.GetTransformComponent();
    if (!gameObject.IsDestroying()) {
        if (transform != nullptr) {
            transform->DetachForDestroy(false);
        }
        ReportError(kDestroyWhileActivating, gameObject.GetInstanceID());
        return;
    }
    if (transform != nullptr) {
        // Detaching skipped children changes the list: walk from the end.
        for (size_t i = transform->GetChildrenCount(); i-- > 0;) {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr()) {
                AddHierarchyToBatch(*child, batch);
            }
        }
    }
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        if (Component* component = gameObject.GetComponentPtrAtIndex(i)) {
            batch.Add(component);
        }
    }
    batch.Add(&gameObject);
}

void DestroyComponentChecked(Component& component, bool skipDependencyCheck) {
    const int32_t id = component.GetInstanceID();
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    if (component.IsDerivedFromClassID(kVelaBehaviourClassID) && hooks.isBeingDestroyed != nullptr &&
        hooks.isBeingDestroyed(component)) {
        ReportError(kDestroyingTwice, id);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr) {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (IsImmediateDestroyForbidden()) {
        ReportError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                    "event callbacks or OnValidate. You must use Destroy instead.",
                    id);
        return;
    }
    if (gameObject->IsDestroying()) {
        ReportError(kDestroyingTwice, id);
        return;
    }
    if (gameObject->IsActivating()) {
        ReportError("Cannot destroy Component while GameObject is being activated or deactivated.",
                    gameObject->GetInstanceID());
        return;
    }
    EngineString error;
    if (!skipDependencyCheck && !CanRemoveComponent(component, &error)) {
        ReportError(error.c_str(), id);
        return;
    }
    if (component.GetClassID() == RectTransform::kClassID) {
        std::string text = FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the "
                                        "game object, please call 'Destroy' on the game object instead. Destroying "
                                        "the RectTransform component is not allowed.",
                                        gameObject->GetName());
        ReportError(text.c_str(), id);
        return;
    }
    if (gameObject->IsActiveInHierarchy()) {
        component.Deactivate(kDeactivateComponentDestroyed);
        if (FindObjectByInstanceID(id) == nullptr) {
            return;
        }
    }
    component.WillDestroyComponent();
    if (FindObjectByInstanceID(id) == nullptr) {
        return;
    }
    const int32_t index = gameObject->GetComponentIndex(&component);
    if (index == -1) {
        ReportError("Component Removing internal failure", id);
        return;
    }
    gameObject->RemoveComponentAtIndex(static_cast<size_t>(index));
    DestroySingleObject(&component);
}

} // namespace

void DestroyObjectChecked(Object* object, bool skipDependencyCheck) {
    if (object == nullptr) {
        return;
    }
    if (auto* component = dynamic_cast<Component*>(object)) {
        DestroyComponentChecked(*component, skipDependencyCheck);
        return;
    }
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        const int32_t id = gameObject->GetInstanceID();
        if (IsImmediateDestroyForbidden()) {
            ReportError("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead.",
                        id);
        } else if (gameObject->IsDestroying()) {
            ReportError(kDestroyingTwice, id);
        } else if (IsActivatingOrParentIs(*gameObject)) {
            ReportError(kDestroyWhileActivating, id);
        } else {
            DestroyGameObjectHierarchy(*gameObject);
        }
        return;
    }
    if (object->IsDerivedFromClassID(kAssetBundleClassID)) {
        ReportError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                    "AssetBundle.",
                    object->GetInstanceID());
        return;
    }
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject) {
    gameObject.Deactivate(kDeactivateForDestroy);
    const size_t total = PrepareForDestroy(gameObject);
    if (Transform* transform = gameObject.GetTransformComponent()) {
        transform->DetachForDestroy(true);
    }
    if (total == 0) {
        return;
    }
    DeleteBatch batch(total);
    AddHierarchyToBatch(gameObject, batch);
}

void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count) {
    for (size_t start = 0; start < count; start += kMaxBatchSize) {
        const size_t chunk = count - start < kMaxBatchSize ? count - start : kMaxBatchSize;
        DeleteBatch batch(chunk);
        for (size_t i = 0; i < chunk; ++i) {
            batch.Add(FindObjectByInstanceID(instanceIDs[start + i]));
        }
    }
}

void StartBatchDeleteThread() {
    if (gWorker != nullptr) {
        return;
    }
    gWorker = new BatchDeleteWorker();
    gWorker->stream.Create(StreamBuffer::kModeThreaded, kCommandStreamSize);
    gWorker->thread.SetName("BatchDeleteObjects");
    gWorker->thread.SetPriority(kBelowNormalPriority);
    gWorker->thread.Run(&BatchDeleteLoop, gWorker);
}

void StopBatchDeleteThread() {
    if (gWorker == nullptr) {
        return;
    }
    gWorker->stream.WriteValue<int32_t>(0);
    gWorker->stream.SubmitWrites();
    gWorker->thread.WaitForExit(false);
    delete gWorker;
    gWorker = nullptr;
}

bool IsBatchDeleteThreadRunning() {
    return gWorker != nullptr;
}

void SetDeleteBatchObserver(DeleteBatchObserver observer) {
    gObserver = observer;
}
