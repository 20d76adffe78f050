#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Memory/MemoryManager.h"

#include <cstring>

namespace {

constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;   // -1
constexpr uint32_t kDeletedKey = 0xFFFFFFFEu; // -2
constexpr uint32_t kMinBuckets = 32;

struct Bucket {
    uint32_t key;
    NativeTextureRecord value;
};

struct Table {
    Bucket* buckets = nullptr;
    uint32_t bucketCount = 0;
    uint32_t count = 0; // live keys
    uint32_t used = 0;  // live and deleted keys

    static uint32_t Hash(uint32_t key) {
        key ^= key >> 16;
        key *= 0x7FEB352Du;
        key ^= key >> 15;
        return key;
    }
    void Allocate(uint32_t n) {
        buckets = static_cast<Bucket*>(EngineAllocate(sizeof(Bucket) * n, kMemRenderer, alignof(Bucket), "", 0));
        for (uint32_t i = 0; i < n; ++i) {
            buckets[i].key = kEmptyKey;
        }
        bucketCount = n;
        count = used = 0;
    }
    void Free() {
        EngineFree(buckets, kMemRenderer);
        buckets = nullptr;
        bucketCount = count = used = 0;
    }
    Bucket* Find(uint32_t key) const {
        const uint32_t mask = bucketCount - 1;
        for (uint32_t i = Hash(key) & mask, step = 1;; i = (i + step++) & mask) {
            if (buckets[i].key == key) {
                return &buckets[i];
            }
            if (buckets[i].key == kEmptyKey) {
                return nullptr;
            }
        }
    }
    void Rehash(uint32_t n) {
        Bucket* old = buckets;
        const uint32_t oldCount = bucketCount;
        Allocate(n);
        for (uint32_t i = 0; i < oldCount; ++i) {
            if (old[i].key != kEmptyKey && old[i].key != kDeletedKey) {
                InsertFresh(old[i].key, old[i].value);
            }
        }
        EngineFree(old, kMemRenderer);
    }
    void InsertFresh(uint32_t key, const NativeTextureRecord& value) {
        const uint32_t mask = bucketCount - 1;
        for (uint32_t i = Hash(key) & mask, step = 1;; i = (i + step++) & mask) {
            if (buckets[i].key == kEmptyKey || buckets[i].key == kDeletedKey) {
                if (buckets[i].key == kEmptyKey) {
                    ++used;
                }
                buckets[i] = {key, value};
                ++count;
                return;
            }
        }
    }
};

Table gTable;

} // namespace

void TextureIdMap::Initialize() {
    if (gTable.buckets == nullptr) {
        gTable.Allocate(kMinBuckets);
    }
}

void TextureIdMap::Cleanup() {
    gTable.Free();
}

void TextureIdMap::Update(uint32_t textureID, const NativeTextureRecord& record) {
    // The two reserved keys cannot be stored.
    if (textureID == kEmptyKey || textureID == kDeletedKey) {
        return;
    }
    Initialize();
    if (Bucket* bucket = gTable.Find(textureID)) {
        bucket->value = record;
        return;
    }
    if ((gTable.used + 1) * 2 > gTable.bucketCount) {
        gTable.Rehash((gTable.count + 1) * 2 > gTable.bucketCount ? gTable.bucketCount * 2 : gTable.bucketCount);
    }
    gTable.InsertFresh(textureID, record);
}

void TextureIdMap::Remove(uint32_t textureID) {
    if (gTable.buckets == nullptr || textureID == kEmptyKey || textureID == kDeletedKey) {
        return;
    }
    if (Bucket* bucket = gTable.Find(textureID)) {
        bucket->key = kDeletedKey;
        --gTable.count;
        if (gTable.bucketCount > kMinBuckets && gTable.count * 5 < gTable.bucketCount) {
            gTable.Rehash(gTable.bucketCount / 2);
        }
    }
}

const NativeTextureRecord* TextureIdMap::Query(uint32_t textureID) {
    if (gTable.buckets == nullptr || textureID == kEmptyKey || textureID == kDeletedKey) {
        return nullptr;
    }
    const Bucket* bucket = gTable.Find(textureID);
    return bucket != nullptr ? &bucket->value : nullptr;
}

uint32_t TextureIdMap::GetBucketCount() {
    return gTable.bucketCount;
}

uint32_t TextureIdMap::GetCount() {
    return gTable.count;
}

VertexDeclarationCache::~VertexDeclarationCache() {
    // Derived caches clear themselves; their destroy operation is gone by now.
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsLayout& layout) {
    auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end()) {
        return found->second;
    }
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear() {
    for (auto& entry : m_Declarations) {
        DestroyVertexDeclaration(entry.second);
    }
    m_Declarations.clear();
}
