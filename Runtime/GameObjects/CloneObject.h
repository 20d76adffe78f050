#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

// (source instance identifier, clone instance identifier); sorted by source once all clones exist.
struct ClonePair {
    int32_t source;
    int32_t clone;
};
using ClonePairList = dynamic_array<ClonePair>;

// Maps references to sources onto their clones; everything else stays.
class RemapFunctorTempRemapTable : public GenerateIDFunctor {
public:
    explicit RemapFunctorTempRemapTable(const ClonePairList& pairs) : m_Pairs(pairs) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const ClonePairList& m_Pairs;
};

// An in-memory write target of 256-byte blocks.
class BlockMemoryCacheWriter : public CacheWriterBase {
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;

    bool FinishWriting(uint64_t length) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    uint64_t BlockSize() const override { return kBlockSize; }
    EngineString StreamName() const override { return "MemoryStream"; }
    uint64_t StreamLength() const override { return m_FileLength; }

    uint8_t** GetBlocks() { return m_Blocks.data(); }

private:
    void ResizeBlocks(size_t count);

    uint64_t m_FileLength = 0;
    int32_t m_LockCount = 0;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};

// A run-time copy of the object and, for game objects and components, of the whole game-object
// hierarchy; references inside the copy point into it. Named "<name>(Clone)" and woken like loaded
// objects. Null when nothing could be copied.
Object* CloneObject(Object& source);
// The same, with the clone's transform placed at the world pose before the clones wake.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Produces and fills the clones; answers the clone of the source.
Object* CloneObjectImpl(Object& source, ClonePairList& pairs);
void AwakeAndActivateClonedObjects(ClonePairList& pairs);
