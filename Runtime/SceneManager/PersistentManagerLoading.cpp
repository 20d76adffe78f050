// The loading side of the persistent manager: producing objects, reading them into the queue of read
// objects and handing them over to the identifier map and their after-load step.
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/AfterLoadQueue.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/SceneManager/ObjectReadAccess.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr AwakeFromLoadMode kLoadedFromFile = 3;

} // namespace

int32_t ObjectReadAccess::RuntimeClassID() const {
    return m_Object.GetClassID();
}
MemoryLabel ObjectReadAccess::Label() const {
    return m_Object.GetMemoryLabel();
}
void ObjectReadAccess::GenerateTypeTree(TypeTree& tree, uint32_t flags) {
    ::GenerateTypeTree(m_Object, tree, flags);
}
void ObjectReadAccess::ResetToDefaults() {
    m_Object.Reset();
}
void ObjectReadAccess::Read(BinaryStreamReader& reader) {
    m_Object.VirtualRedirectTransfer(reader);
}
void ObjectReadAccess::Read(SwappedBinaryStreamReader& reader) {
    m_Object.VirtualRedirectTransfer(reader);
}
void ObjectReadAccess::Read(TolerantReader& reader) {
    m_Object.VirtualRedirectTransfer(reader);
}
void ObjectReadAccess::SetPersistent(bool persistent) {
    m_Object.SetPersistent(persistent);
}
void ObjectReadAccess::SetAllHideFlags() {
    m_Object.SetHideFlags(0x3F);
}
void ObjectReadAccess::ReportSizeMismatch(int32_t storedClassID, uint32_t expected, uint64_t bytesRead) {
    char text[2048];
    if (storedClassID == kVelaBehaviourClassID) {
        char script[600] = "script unknown or not yet loaded";
        const ScriptComponentHooks& hooks = GetScriptComponentHooks();
        auto* component = dynamic_cast<Component*>(&m_Object);
        ScriptingClassPtr klass =
            component != nullptr && hooks.classOfComponent != nullptr ? hooks.classOfComponent(*component) : nullptr;
        if (klass != nullptr && hooks.className != nullptr) {
            const char* space = hooks.classNamespace != nullptr ? hooks.classNamespace(klass) : "";
            if (space != nullptr && space[0] != '\0') {
                std::snprintf(script, sizeof(script), "probably %s.%s?", space, hooks.className(klass));
            } else {
                std::snprintf(script, sizeof(script), "probably %s?", hooks.className(klass));
            }
        }
        std::snprintf(text, sizeof(text),
                      "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes "
                      "but expected %d bytes)\nDid you #ifdef DIREV_EDITOR a section of your serialized properties "
                      "in any of your scripts?",
                      script, static_cast<int32_t>(bytesRead), static_cast<int32_t>(expected));
    } else {
        std::snprintf(text, sizeof(text),
                      "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      ClassNameOf(storedClassID), static_cast<int32_t>(bytesRead), static_cast<int32_t>(expected));
    }
    ReportError(text);
}

// ---- Queue

LoadedObjectQueue::LoadedObjectQueue() {
    m_Map.set_empty_key(-1);
    m_Map.set_deleted_key(-2);
}

QueueEntry* LoadedObjectQueue::Find(int32_t instanceID) {
    auto it = m_Map.find(instanceID);
    return it != m_Map.end() ? &it->second : nullptr;
}

QueueEntry& LoadedObjectQueue::Insert(const QueueEntry& entry) {
    return m_Map.insert(std::make_pair(entry.instanceID, entry)).first->second;
}

void LoadedObjectQueue::Erase(int32_t instanceID) {
    m_Map.erase(instanceID);
}

void LoadedObjectQueue::Clear() {
    // The map's own clear keeps as few as 4 buckets; a fresh map starts at 32.
    google::dense_hash_map<int32_t, QueueEntry, InstanceIDHash> fresh;
    fresh.set_empty_key(-1);
    fresh.set_deleted_key(-2);
    m_Map.swap(fresh);
}

size_t PersistentManager::QueuedCount() {
    Mutex::AutoLock queue(m_QueueLock);
    return m_Queue.Size();
}

// ---- Producing

Object* PersistentManager::ProduceForStream(SerializedFile& file, int32_t stream, int64_t localID, int32_t instanceID) {
    ProduceInfo info{};
    if (!file.GetProduceInfo(localID, info)) {
        return nullptr;
    }
    Object* object = ProduceObject(info.classID, instanceID, info.label, kCreateObjectFromNonMainThread);
    if (object == nullptr) {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the "
                      "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                      info.classID);
        ReportError(text);
        return nullptr;
    }
    if (info.script.localID != 0 && IsDerivedFrom(info.classID, kVelaBehaviourClassID)) {
        int32_t scriptStream = stream;
        int32_t scriptID = 0;
        if (info.script.fileIndex == 0 ||
            m_ExternalToStream[static_cast<size_t>(stream)].Find(info.script.fileIndex, scriptStream)) {
            scriptID = m_IDs.GetOrAssign(FileObjectKey{scriptStream, info.script.localID});
        }
        Object* script = nullptr;
        if (QueueEntry* queued = m_Queue.Find(scriptID);
            queued != nullptr && queued->object != nullptr && queued->object->GetClassID() == kVelaScriptClassID) {
            script = queued->object;
        } else {
            Mutex::AutoLock registry(GetObjectRegistryLock());
            Object* live = scriptID != 0 ? GetInstanceIDMap().Find(scriptID) : nullptr;
            script = live != nullptr && live->GetClassID() == kVelaScriptClassID ? live : nullptr;
        }
        const ScriptComponentHooks& hooks = GetScriptComponentHooks();
        if (hooks.attachScriptForLoading != nullptr) {
            ScriptingClassPtr klass =
                script != nullptr && hooks.classOfScript != nullptr ? hooks.classOfScript(*script) : nullptr;
            hooks.attachScriptForLoading(*object, scriptID, klass, script);
        }
    }
    return object;
}

QueueEntry* PersistentManager::ProduceQueueEntry(SerializedFile& file, int32_t stream, int64_t localID,
                                                 int32_t instanceID, bool requestRead) {
    Mutex::AutoLock queue(m_QueueLock);
    QueueEntry* entry = &m_Queue.FindOrAdd(instanceID);
    if (entry->instanceID == instanceID) {
        entry->readRequested = entry->readRequested || requestRead;
        return entry;
    }
    // Producing only looks into the queue (a script component's script): the slot stays where it is.
    Object* object = ProduceForStream(file, stream, localID, instanceID);
    if (object == nullptr) {
        m_Queue.Erase(instanceID);
        return nullptr;
    }
    entry->instanceID = instanceID;
    entry->object = object;
    entry->readRequested = requestRead;
    return entry;
}

// activeReadStream is set only around the read, under the stream lock the caller holds.
void PersistentManager::ReadQueuedEntry(SerializedFile& file, int32_t stream, int64_t localID, Object& object,
                                        bool persistent) {
    int32_t previous = m_ActiveReadStream;
    m_ActiveReadStream = stream;
    ObjectReadAccess access(object);
    bool tolerant = false;
    const TypeTree* tree = file.ReadObject(localID, 1, persistent, access, tolerant);
    m_ActiveReadStream = previous;
    Mutex::AutoLock queue(m_QueueLock);
    object.AfterLoadOnLoadingThread();
    if (QueueEntry* entry = m_Queue.Find(object.GetInstanceID())) {
        entry->typeTree = tree;
        entry->typeTreeChanged = tolerant;
        entry->readComplete = true;
    }
}

// ---- Reading

Object* PersistentManager::ReadIntoQueue(int32_t instanceID) {
    Mutex::AutoLock lock(m_StreamLock);
    {
        Mutex::AutoLock queue(m_QueueLock);
        if (QueueEntry* entry = m_Queue.Find(instanceID); entry != nullptr && entry->readRequested) {
            return entry->object;
        }
    }
    return ReadStoredObject(instanceID);
}

Object* PersistentManager::ReadStoredObject(int32_t instanceID) {
    FileObjectKey key;
    if (!m_IDs.Find(instanceID, key)) {
        return nullptr;
    }
    SerializedFile* file = OpenStreamHolding(key.serializedFileIndex, key.localID);
    if (file == nullptr) {
        return nullptr;
    }
    QueueEntry* entry = ProduceQueueEntry(*file, key.serializedFileIndex, key.localID, instanceID, true);
    if (entry == nullptr) {
        return nullptr;
    }
    Object* object = entry->object;
    ReadQueuedEntry(*file, key.serializedFileIndex, key.localID, *object, true);
    return object;
}

Object* PersistentManager::ObtainObject(int32_t instanceID) {
    m_QueueLock.Lock();
    if (Object* object = IntegrateQueuedObject(instanceID)) {
        return object;
    }
    Mutex::AutoLock lock(m_StreamLock);
    if (m_ActiveReadStream != -1) {
        ReportError("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of script classes may not load objects either; move such loads to OnEnable. See "
                    "stacktrace.)");
        return nullptr;
    }
    Object* object = ReadIntoQueue(instanceID);
    if (object != nullptr) {
        FinishQueuedLoads();
    }
    return object;
}

Object* PersistentManager::IntegrateQueuedObject(int32_t instanceID) {
    QueueEntry* entry = m_Queue.Find(instanceID);
    if (entry == nullptr || !entry->readComplete) {
        m_QueueLock.Unlock();
        return nullptr;
    }
    Object* object = entry->object;
    m_Queue.Erase(instanceID);
    InsertObjectWithInstanceID(object);
    m_QueueLock.Unlock();
    object->AfterLoad(kLoadedFromFile);
    return object;
}

void PersistentManager::FinishQueuedLoads() {
    Mutex::AutoLock queue(m_QueueLock);
    while (m_Queue.Size() != 0) {
        ReadProducedReferences();
        IntegrateAllQueued();
    }
}

void PersistentManager::ReadProducedReferences() {
    dynamic_array<int32_t> unread(kMemTempAlloc);
    unread.reserve(100);
    while (true) {
        unread.clear();
        {
            Mutex::AutoLock queue(m_QueueLock);
            m_Queue.ForEach([&](QueueEntry& entry) {
                if (!entry.readRequested) {
                    unread.push_back(entry.instanceID);
                }
            });
        }
        if (unread.empty()) {
            MendReadComponentLists();
            return;
        }
        for (int32_t id : unread) {
            if (ReadIntoQueue(id) == nullptr) {
                // Produced but no longer readable: it must not be asked for again.
                Mutex::AutoLock queue(m_QueueLock);
                if (QueueEntry* entry = m_Queue.Find(id); entry != nullptr && !entry->readRequested) {
                    entry->readRequested = true;
                    entry->readComplete = true;
                }
            }
        }
    }
}

void PersistentManager::MendReadComponentLists() {
    struct Mended {
        GameObject* gameObject;
        size_t dropped;
        size_t added;
    };
    std::vector<Mended> mended;
    auto recordOf = [&mended](GameObject& gameObject) -> Mended& {
        for (Mended& each : mended) {
            if (each.gameObject == &gameObject) {
                return each;
            }
        }
        return mended.emplace_back(Mended{&gameObject, 0, 0});
    };
    {
        Mutex::AutoLock queue(m_QueueLock);
        m_Queue.ForEach([&](QueueEntry& entry) {
            if (entry.readComplete && entry.object != nullptr &&
                entry.object->IsDerivedFromClassID(kGameObjectClassID)) {
                auto& gameObject = *static_cast<GameObject*>(entry.object);
                if (size_t dropped = gameObject.DropComponentEntriesNotOwned()) {
                    recordOf(gameObject).dropped += dropped;
                }
            }
        });
        // A component whose game object (read with it, so not yet seen by anyone) no longer lists it goes
        // back on that list: its transform stays in the hierarchy the file gave.
        m_Queue.ForEach([&](QueueEntry& entry) {
            if (!entry.readComplete || entry.object == nullptr ||
                !entry.object->IsDerivedFromClassID(kComponentClassID)) {
                return;
            }
            auto& component = *static_cast<Component*>(entry.object);
            GameObject* gameObject = component.GetGameObjectPtr();
            if (gameObject == nullptr || gameObject->GetComponentIndex(&component) != -1) {
                return;
            }
            const QueueEntry* owner = m_Queue.Find(gameObject->GetInstanceID());
            if (owner == nullptr || owner->object != gameObject || !owner->readComplete) {
                return;
            }
            gameObject->AttachLoadedComponent(&component);
            recordOf(*gameObject).added += 1;
        });
    }
    MendReadTransforms();
    for (const Mended& each : mended) {
        const int32_t instanceID = each.gameObject->GetInstanceID();
        FileObjectKey key;
        EngineString path = m_IDs.Find(instanceID, key) ? PathOfStream(key.serializedFileIndex) : EngineString();
        char text[1024];
        std::snprintf(text, sizeof text,
                      "The game object '%s' (local ID %lld) in '%s' lists %zu component%s not its own and misses %zu "
                      "of its own; its component list is mended.",
                      each.gameObject->GetName(), static_cast<long long>(key.localID), path.c_str(), each.dropped,
                      each.dropped == 1 ? "" : "s", each.added);
        ReportError(text, instanceID);
    }
}

void PersistentManager::MendReadTransforms() {
    std::vector<Transform*> mended;
    {
        Mutex::AutoLock queue(m_QueueLock);
        auto readTransform = [this](Transform* transform) {
            if (transform == nullptr) {
                return false;
            }
            const QueueEntry* entry = m_Queue.Find(transform->GetInstanceID());
            return entry != nullptr && entry->object == transform && entry->readComplete;
        };
        std::vector<Transform*> transforms;
        m_Queue.ForEach([&](QueueEntry& entry) {
            if (entry.readComplete && entry.object != nullptr &&
                entry.object->IsDerivedFromClassID(kTransformClassID)) {
                transforms.push_back(static_cast<Transform*>(entry.object));
            }
        });
        // Children: read with it, naming it as their parent, each once.
        for (Transform* transform : transforms) {
            dynamic_array<Transform*>& children = transform->GetChildrenInternal();
            size_t kept = 0;
            for (size_t i = 0; i < children.size(); ++i) {
                Transform* child = children[i];
                bool ok = readTransform(child) && child->GetParent() == transform;
                for (size_t j = 0; ok && j < kept; ++j) {
                    ok = children[j] != child;
                }
                if (ok) {
                    children[kept++] = child;
                }
            }
            if (kept != children.size()) {
                children.resize_uninitialized(kept);
                mended.push_back(transform);
            }
        }
        // Parents: read with it, and no parent chain that comes back to itself. A transform that has no
        // such parent becomes a root; one its parent misses goes back on that parent's list.
        for (Transform* transform : transforms) {
            Transform* parent = transform->GetParent();
            bool loops = false;
            size_t steps = 0;
            for (Transform* above = parent; above != nullptr && !loops; above = above->GetParent()) {
                loops = above == transform || ++steps > transforms.size();
            }
            if (parent != nullptr && (!readTransform(parent) || loops)) {
                dynamic_array<Transform*>& siblings = parent->GetChildrenInternal();
                if (readTransform(parent)) {
                    siblings.resize_uninitialized(
                        size_t(std::remove(siblings.begin(), siblings.end(), transform) - siblings.begin()));
                }
                transform->SetParentInternal(nullptr);
                mended.push_back(transform);
            } else if (parent != nullptr && parent->FindChildSlot(transform) == parent->GetChildrenCount()) {
                parent->GetChildrenInternal().push_back(transform);
                mended.push_back(transform);
            }
        }
    }
    std::sort(mended.begin(), mended.end());
    mended.erase(std::unique(mended.begin(), mended.end()), mended.end());
    for (Transform* transform : mended) {
        const int32_t instanceID = transform->GetInstanceID();
        FileObjectKey key;
        EngineString path = m_IDs.Find(instanceID, key) ? PathOfStream(key.serializedFileIndex) : EngineString();
        char text[1024];
        std::snprintf(text, sizeof text,
                      "The transform of '%s' (local ID %lld) in '%s' names a parent or children that do not name it "
                      "back; its place in the hierarchy is mended.",
                      transform->GetName(), static_cast<long long>(key.localID), path.c_str());
        ReportError(text, instanceID);
    }
}

void PersistentManager::IntegrateAllQueued() {
    AfterLoadQueue queue(kMemDynamicArray);
    {
        Mutex::AutoLock lock(m_QueueLock);
        queue.Reserve(m_Queue.Size());
        m_Queue.ForEach([&](QueueEntry& entry) {
            if (entry.object != nullptr) {
                queue.Add(*entry.object);
            }
        });
        m_Queue.Clear();
    }
    queue.RegisterAll();
    queue.AfterLoadAllSorted();
}

void PersistentManager::IntegrateQueued(const int32_t* instanceIDs, size_t count, AfterLoadQueue& queue) {
    Mutex::AutoLock lock(m_QueueLock);
    queue.Reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (QueueEntry* entry = m_Queue.Find(instanceIDs[i])) {
            if (entry->object != nullptr) {
                queue.Add(*entry->object);
            }
            m_Queue.Erase(instanceIDs[i]);
        }
    }
}

void PersistentManager::CopyQueuedIDs(dynamic_array<int32_t>& integrationQueue) {
    Mutex::AutoLock lock(m_QueueLock);
    m_Queue.ForEach([&](QueueEntry& entry) { integrationQueue.push_back(entry.instanceID); });
}

Object* PersistentManager::FindQueuedObject(int32_t instanceID) {
    Mutex::AutoLock lock(m_QueueLock);
    QueueEntry* entry = m_Queue.Find(instanceID);
    return entry != nullptr ? entry->object : nullptr;
}

Object* PersistentManager::GetReadQueuedObject(int32_t instanceID) {
    Mutex::AutoLock lock(m_QueueLock);
    QueueEntry* entry = m_Queue.Find(instanceID);
    return entry != nullptr && entry->readComplete ? entry->object : nullptr;
}

Object* PersistentManager::ProduceReferenced(int32_t instanceID) {
    Mutex::AutoLock queue(m_QueueLock);
    {
        Mutex::AutoLock registry(GetObjectRegistryLock());
        if (Object* live = GetInstanceIDMap().Find(instanceID)) {
            return live;
        }
    }
    if (QueueEntry* entry = m_Queue.Find(instanceID)) {
        return entry->object;
    }
    Mutex::AutoLock lock(m_StreamLock);
    FileObjectKey key;
    if (!m_IDs.Find(instanceID, key)) {
        return nullptr;
    }
    SerializedFile* file = OpenStreamHolding(key.serializedFileIndex, key.localID);
    if (file == nullptr) {
        return nullptr;
    }
    QueueEntry* entry = ProduceQueueEntry(*file, key.serializedFileIndex, key.localID, instanceID, false);
    return entry != nullptr ? entry->object : nullptr;
}

void PersistentManager::DropPresentIDs(int32_t* instanceIDs, size_t count) {
    {
        Mutex::AutoLock queue(m_QueueLock);
        dynamic_array<int32_t> queued(kMemTempAlloc);
        queued.reserve(m_Queue.Size());
        m_Queue.ForEach([&](QueueEntry& entry) { queued.push_back(entry.instanceID); });
        std::sort(queued.begin(), queued.end());
        for (size_t i = 0; i < count; ++i) {
            if (std::binary_search(queued.begin(), queued.end(), instanceIDs[i])) {
                instanceIDs[i] = 0;
            }
        }
    }
    Mutex::AutoLock registry(GetObjectRegistryLock());
    ClearLiveInstanceIDs(instanceIDs, count);
}

void PersistentManager::StepProgress(LoadProgress& progress) {
    progress.done = std::min(progress.done + 1.0f, progress.total);
    if (progress.progressOut != nullptr) {
        *progress.progressOut = progress.total == 0.0f ? 1.0f : progress.done * progress.weight / progress.total;
    }
}

void PersistentManager::ReadObjectsBatch(const int32_t* instanceIDs, size_t count, LoadProgress& progress) {
    if (count == 0) {
        return;
    }
    Mutex::AutoLock lock(m_StreamLock);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    DropPresentIDs(ids.data(), ids.size());
    {
        // Each read may also produce the objects it links to.
        Mutex::AutoLock queue(m_QueueLock);
        m_Queue.Reserve(count);
    }
    for (int32_t id : ids) {
        StepProgress(progress);
        Object* object = id != 0 ? ReadStoredObject(id) : nullptr;
        if (object == nullptr) {
            continue;
        }
        for (const auto& [callback, userData] : progress.callbacks) {
            callback(object, userData);
        }
    }
    ReadProducedReferences();
}

bool PersistentManager::ReadStreamObjects(const char* path, dynamic_array<int64_t>* localIDs,
                                          dynamic_array<int32_t>* instanceIDs, int32_t count, bool preallocate,
                                          LoadProgress& progress) {
    Mutex::AutoLock lock(m_StreamLock);
    int32_t stream = StreamIndexOfPath(path, true);
    StreamRecord* record = GetOrOpenStream(stream);
    if (record == nullptr || record->file == nullptr) {
        return true;
    }
    SerializedFile* file = record->file;
    file->Retain(); // a class routine may close streams while this one is read
    dynamic_array<int64_t> ownLocalIDs(kMemTempAlloc);
    dynamic_array<int32_t> ownIDs(kMemTempAlloc);
    dynamic_array<int64_t>& locals = localIDs != nullptr ? *localIDs : ownLocalIDs;
    dynamic_array<int32_t>& ids = instanceIDs != nullptr ? *instanceIDs : ownIDs;
    if (count == -1) {
        locals.clear();
        ListLoadableLocalIDs(stream, locals);
        count = static_cast<int32_t>(locals.size());
        progress.total += static_cast<float>(count);
        ids.resize_initialized(static_cast<size_t>(count), 0);
    }
    bool preallocated = false;
    if (preallocate) {
        int64_t highest = 0;
        for (int32_t i = 0; i < count; ++i) {
            highest = std::max(highest, locals[static_cast<size_t>(i)]);
        }
        int32_t base = m_IDs.BeginPreallocated(stream, highest);
        preallocated = base != 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        ids[static_cast<size_t>(i)] = m_IDs.GetOrAssign(FileObjectKey{stream, locals[static_cast<size_t>(i)]});
    }
    if (!preallocated) {
        DropPresentIDs(ids.data(), static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        StepProgress(progress);
        int32_t id = ids[static_cast<size_t>(i)];
        int64_t localID = locals[static_cast<size_t>(i)];
        if (id == 0) {
            continue;
        }
        QueueEntry* entry = ProduceQueueEntry(*file, stream, localID, id, true);
        if (entry == nullptr) {
            continue;
        }
        Object* object = entry->object;
        ReadQueuedEntry(*file, stream, localID, *object, !preallocated);
        for (const auto& [callback, userData] : progress.callbacks) {
            callback(object, userData);
        }
    }
    ReadProducedReferences();
    if (preallocated) {
        m_IDs.EndPreallocated();
    }
    file->Release();
    return false;
}

bool PersistentManager::LoadWholeStream(const char* path) {
    Mutex::AutoLock lock(m_StreamLock);
    LoadProgress progress;
    progress.weight = 0.0f;
    bool failed = ReadStreamObjects(path, nullptr, nullptr, -1, false, progress);
    IntegrateAllQueued();
    return failed;
}

void PersistentManager::LoadObjects(const dynamic_array<int32_t>& instanceIDs) {
    Mutex::AutoLock lock(m_StreamLock);
    LoadProgress progress;
    progress.total = static_cast<float>(instanceIDs.size());
    ReadObjectsBatch(instanceIDs.data(), instanceIDs.size(), progress);
    IntegrateAllQueued();
}

bool PersistentManager::ReloadFromFile(Object& object) {
    Mutex::AutoLock lock(m_StreamLock);
    FileObjectKey key;
    if (!m_IDs.Find(object.GetInstanceID(), key)) {
        ReportError("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file = OpenStreamHolding(key.serializedFileIndex, key.localID);
    if (file == nullptr) {
        ReportError("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    int32_t previous = m_ActiveReadStream;
    m_ActiveReadStream = key.serializedFileIndex;
    ObjectReadAccess access(object);
    bool tolerant = false;
    file->ReadObject(key.localID, 1, true, access, tolerant);
    object.AfterLoadOnLoadingThread();
    m_ActiveReadStream = previous;
    object.AfterLoad(kLoadedFromFile);
    FinishQueuedLoads();
    return true;
}
