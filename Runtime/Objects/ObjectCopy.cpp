#include "Runtime/Objects/ObjectCopy.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) {
    if ((metaFlags & MetaFlags::StrongReference) == 0) {
        return instanceID;
    }
    if (PPtr<Object>(instanceID).Dereference() == nullptr) {
        return instanceID;
    }
    if (m_IDs->insert(instanceID).second) {
        m_Queue.push_back(instanceID);
    }
    return instanceID;
}

void IDCollectorFunctor::DrainQueue() {
    while (!m_Queue.empty()) {
        int32_t id = m_Queue.back();
        m_Queue.pop_back();
        Object* object = PPtr<Object>(id).Dereference();
        if (object == nullptr) {
            continue;
        }
        ReferenceRemapper remapper(0, false);
        remapper.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(remapper);
    }
}

void CollectStronglyReferencedObjects(Object& object, std::set<int32_t>& ids) {
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), MetaFlags::StrongReference);
    collector.DrainQueue();
}

void WriteObjectToMemory(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags) {
    bytes = dynamic_array<uint8_t>(bytes.label());
    MemoryCacheWriter cacher(bytes);
    BinaryStreamWriter writer(flags);
    writer.GetCachedWriter().Begin(&cacher);
    object.VirtualRedirectTransfer(writer);
    uint64_t end = writer.GetCachedWriter().Position();
    if (!writer.GetCachedWriter().Finish() || end != bytes.size()) {
        ReportError("Error while writing serialized data.");
    }
}

void ReadObjectFromMemory(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags) {
    MemoryCacheReader cacher(bytes);
    BinaryStreamReader reader(flags, object.GetMemoryLabel());
    reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    if (static_cast<uint32_t>(reader.GetCachedReader().Finish()) > static_cast<uint32_t>(bytes.size())) {
        ReportError("Error while reading serialized data.");
    }
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags) {
    tree.Reset();
    const ClassRecord* record = FindClassRecord(object.GetClassID());
    TypeTreeBuilder builder(flags, tree, &object, record != nullptr ? record->size : 0);
    object.VirtualRedirectTransfer(builder);
}

void CopyObjectData(Object& source, Object& destination) {
    if (source.GetClassID() != destination.GetClassID()) {
        ReportError("Source and Destination Types do not match");
        return;
    }
    if (source.NeedsTypeTreeForCopy(destination)) {
        TypeTree a(kMemTypeTree);
        TypeTree b(kMemTypeTree);
        GenerateTypeTree(source, a, TransferFlags::CloneObject);
        GenerateTypeTree(destination, b, TransferFlags::CloneObject);
        if (!IsSameTypeTree(a.Root(), b.Root())) {
            ReportError("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(source, bytes, TransferFlags::CloneObject);
    ReadObjectFromMemory(destination, bytes, TransferFlags::CloneObject);
    destination.AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
