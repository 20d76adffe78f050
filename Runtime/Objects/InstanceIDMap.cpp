#include "Runtime/Objects/InstanceIDMap.h"

#include <mutex>

// The library sizes its table for a number of entries that keeps it below half full.
InstanceIDMap::InstanceIDMap() : m_Map(kStartingBuckets / 2 - 1) {
    m_Map.set_empty_key(kEmptyKey);
    m_Map.set_deleted_key(kDeletedKey);
}

Object* InstanceIDMap::Find(int32_t id) const {
    // The marker keys must never be looked up in a dense map.
    if (id == kEmptyKey || id == kDeletedKey) {
        return nullptr;
    }
    std::shared_lock lock(m_Lock);
    auto found = m_Map.find(id);
    return found != m_Map.end() ? found->second : nullptr;
}

bool InstanceIDMap::Insert(int32_t id, Object* object) {
    if (id == kEmptyKey || id == kDeletedKey) {
        return false;
    }
    std::unique_lock lock(m_Lock);
    return m_Map.insert({id, object}).second;
}

bool InstanceIDMap::Erase(int32_t id) {
    if (id == kEmptyKey || id == kDeletedKey) {
        return false;
    }
    std::unique_lock lock(m_Lock);
    return m_Map.erase(id) != 0;
}

size_t InstanceIDMap::Size() const {
    std::shared_lock lock(m_Lock);
    return m_Map.size();
}

size_t InstanceIDMap::BucketCount() const {
    std::shared_lock lock(m_Lock);
    return m_Map.bucket_count();
}
