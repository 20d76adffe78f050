#pragma once

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <shared_mutex>

class Object;

// The classic 32-bit integer mix of an instance identifier; the map masks it to its bucket count.
struct InstanceIDHash {
    size_t operator()(int32_t id) const {
        uint32_t a = static_cast<uint32_t>(id);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

// Instance identifier -> live object. Writers hold the object-registry lock; on top of that the map
// carries a reader-writer lock of its own, because the main thread looks identifiers up without the
// registry lock while the loading thread inserts, and an insertion may rehash and free the buckets a
// plain reader would still be walking.
class InstanceIDMap {
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr size_t kStartingBuckets = 131072;

    InstanceIDMap();

    // Null when absent.
    Object* Find(int32_t id) const;
    // An identifier already present keeps its first object; answers whether the object went in.
    bool Insert(int32_t id, Object* object);
    bool Erase(int32_t id);
    size_t Size() const;
    size_t BucketCount() const;

    // Calls visit(id, object) for every entry while holding the read lock; visit must not write the map.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        std::shared_lock lock(m_Lock);
        for (const auto& entry : m_Map) {
            visit(entry.first, entry.second);
        }
    }

private:
    mutable std::shared_mutex m_Lock;
    google::dense_hash_map<int32_t, Object*, InstanceIDHash> m_Map;
};

// The process-wide map, made at static initialisation.
InstanceIDMap& GetInstanceIDMap();
