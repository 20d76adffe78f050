#pragma once

#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class Object;
class TypeTree;

// Follows references that carry MetaFlags::StrongReference, collecting each live object's ID once.
// Objects found are queued rather than visited at once, so the walk needs no stack as deep as the
// reference chain; the caller drains the queue.
class IDCollectorFunctor : public GenerateIDFunctor {
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(&ids) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    // Visits the references of every queued object until none is left.
    void DrainQueue();

private:
    std::set<int32_t>* m_IDs; // owned by the caller
    dynamic_array<int32_t> m_Queue{kMemTempAlloc};
};

// The object and everything it reaches through strong references.
void CollectStronglyReferencedObjects(Object& object, std::set<int32_t>& ids);

// Stream form of an object's fields in an engine byte array (the array is emptied first).
void WriteObjectToMemory(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags);
void ReadObjectFromMemory(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags);
// Copies the serialized fields of source into destination of the same class; the destination then
// gets its after-load call for copies.
void CopyObjectData(Object& source, Object& destination);
// Rebuilds tree from the object's routine; the object roots it at ("Base", its class name).
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);
