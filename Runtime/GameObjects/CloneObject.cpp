// Object cloning: every object of the copy is produced first (game objects and transforms are copied
// directly); every other clone is filled by writing its source through its own stream routine into memory
// and reading that back, and then its references are remapped from sources to clones.
#include "Runtime/GameObjects/CloneObject.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <string>

namespace {

Object* ProduceClone(Object& source, ClonePairList& pairs) {
    Object* clone = ProduceObject(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (clone == nullptr) {
        return nullptr;
    }
    if (source.IsDerivedFromClassID(kVelaBehaviourClassID) && GetScriptComponentHooks().copyScript != nullptr) {
        GetScriptComponentHooks().copyScript(static_cast<Component&>(source), static_cast<Component&>(*clone));
    }
    pairs.push_back(ClonePair{source.GetInstanceID(), clone->GetInstanceID()});
    return clone;
}

GameObject* CloneGameObjectHierarchy(GameObject& source, Transform* sourceTransform, ClonePairList& pairs) {
    auto* clone = static_cast<GameObject*>(ProduceClone(source, pairs));
    if (clone == nullptr) {
        return nullptr;
    }
    CopyGameObjectSettings(source, *clone);
    auto& components = clone->GetComponentContainerInternal();
    for (size_t i = 0; i < source.GetComponentCount(); ++i) {
        // A class this engine cannot produce is left out of the copy.
        auto* copy = static_cast<Component*>(ProduceClone(source.GetComponentAtIndex(i), pairs));
        if (copy != nullptr) {
            components.push_back(GameObject::ComponentPair{source.GetComponentClassIDAtIndex(i), copy});
            copy->SetGameObjectInternal(clone);
        }
    }
    if (sourceTransform == nullptr) {
        return clone;
    }
    Transform* transform = clone->GetTransformComponent();
    if (transform == nullptr) {
        return clone;
    }
    transform->CopyLocalPose(*sourceTransform);
    for (size_t i = 0; i < sourceTransform->GetChildrenCount(); ++i) {
        Transform& child = sourceTransform->GetChild(i);
        if (child.GetGameObjectPtr() == nullptr) {
            continue;
        }
        GameObject* childClone = CloneGameObjectHierarchy(child.GetGameObject(), &child, pairs);
        Transform* childTransform = childClone != nullptr ? childClone->GetTransformComponent() : nullptr;
        if (childTransform != nullptr) {
            childTransform->SetParentInternal(transform);
            transform->GetChildrenInternal().push_back(childTransform);
        }
    }
    return clone;
}

void CollectAndProduceClonedObjects(Object& source, ClonePairList& pairs) {
    pairs.reserve(64);
    GameObject* gameObject = dynamic_cast<GameObject*>(&source);
    if (gameObject == nullptr) {
        if (auto* component = dynamic_cast<Component*>(&source)) {
            gameObject = component->GetGameObjectPtr();
        }
    }
    {
        Mutex::AutoLock lock(GetObjectRegistryLock());
        if (gameObject != nullptr) {
            CloneGameObjectHierarchy(*gameObject, gameObject->GetTransformComponent(), pairs);
        } else {
            ProduceClone(source, pairs);
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const ClonePair& a, const ClonePair& b) { return a.source < b.source; });
}

int32_t FindClone(const ClonePairList& pairs, int32_t source) {
    auto found = std::lower_bound(pairs.begin(), pairs.end(), source,
                                  [](const ClonePair& pair, int32_t id) { return pair.source < id; });
    return found != pairs.end() && found->source == source ? found->clone : 0;
}

void AppendCloneSuffix(Object& clone) {
    std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}

Transform* TransformOf(Object& object) {
    if (auto* gameObject = dynamic_cast<GameObject*>(&object)) {
        return gameObject->GetTransformComponent();
    }
    if (auto* component = dynamic_cast<Component*>(&object)) {
        return component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetTransformComponent() : nullptr;
    }
    return nullptr;
}

} // namespace

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t) {
    const int32_t clone = FindClone(m_Pairs, instanceID);
    return clone != 0 ? clone : instanceID;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label), m_Blocks(label) {
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter() {
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count) {
    while (m_Blocks.size() > count) {
        EngineFree(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count) {
        m_Blocks.push_back(static_cast<uint8_t*>(EngineAllocate(kBlockSize, m_Label, 16, "", __LINE__)));
    }
}

bool BlockMemoryCacheWriter::FinishWriting(uint64_t length) {
    m_FileLength = length;
    ResizeBlocks(static_cast<size_t>(length / kBlockSize) + 1);
    return true;
}

void BlockMemoryCacheWriter::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) {
    if (m_Blocks.size() < index + 1) {
        ResizeBlocks(index + 1);
    }
    *begin = m_Blocks[index];
    *end = m_Blocks[index] + kBlockSize;
    ++m_LockCount;
}

Object* CloneObjectImpl(Object& source, ClonePairList& pairs) {
    CollectAndProduceClonedObjects(source, pairs);
    RemapFunctorTempRemapTable remap(pairs);
    ReferenceRemapper remapper(TransferFlags::CloneObject, true);
    remapper.SetGenerateIDFunctor(&remap);
    for (const ClonePair& pair : pairs) {
        Object* from = FindObjectByInstanceID(pair.source);
        Object* to = FindObjectByInstanceID(pair.clone);
        if (from == nullptr || to == nullptr) {
            continue;
        }
        const int32_t classID = from->GetClassID();
        if (classID == GameObject::kClassID || classID == Transform::kClassID) {
            continue;
        }
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        BinaryStreamWriter writer(TransferFlags::CloneObject);
        writer.GetCachedWriter().Begin(&blocks);
        from->VirtualRedirectTransfer(writer);
        const uint64_t length = writer.GetCachedWriter().Position();
        writer.GetCachedWriter().Finish();
        MemoryCacherReadBlocks cacher(blocks.GetBlocks(), static_cast<int32_t>(length),
                                      BlockMemoryCacheWriter::kBlockSize);
        BinaryStreamReader reader(0x10000000u | TransferFlags::CloneObject, to->GetMemoryLabel());
        reader.GetCachedReader().Begin(&cacher, 0, length);
        to->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().Finish();
        to->VirtualRedirectTransfer(remapper);
    }
    return FindObjectByInstanceID(FindClone(pairs, source.GetInstanceID()));
}

void AwakeAndActivateClonedObjects(ClonePairList& pairs) {
    dynamic_array<Object*> queue(kMemTempAlloc);
    for (const ClonePair& pair : pairs) {
        if (Object* clone = FindObjectByInstanceID(pair.clone)) {
            clone->SetHideFlags(0);
            queue.push_back(clone);
        }
    }
    for (Object* clone : queue) {
        clone->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
}

Object* CloneObject(Object& source) {
    ClonePairList pairs(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, pairs);
    if (clone != nullptr) {
        AppendCloneSuffix(*clone);
    }
    AwakeAndActivateClonedObjects(pairs);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation) {
    ClonePairList pairs(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, pairs);
    if (clone != nullptr) {
        Transform* transform = TransformOf(*clone);
        AppendCloneSuffix(*clone);
        if (transform != nullptr) {
            if (transform->GetClassID() == RectTransform::kClassID) {
                transform->AfterLoad(kDefaultAwakeFromLoad);
            }
            transform->SetWorldPosition(position);
            transform->SetWorldRotation(rotation);
        }
    }
    AwakeAndActivateClonedObjects(pairs);
    return clone;
}
