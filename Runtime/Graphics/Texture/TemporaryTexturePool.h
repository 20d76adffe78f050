#pragma once

#include "Runtime/Memory/MemoryPool.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>

class RenderTexture;

// The description of a temporary render texture; a returned texture is reused only when every field is
// equal.
struct TemporaryTextureKey {
    int32_t depthFormat = 0;
    int32_t format = 0; // after mapping the default formats to the device's
    int32_t dimension = 2;
    bool sRGB = false;
    int32_t antiAliasing = 1;
    bool randomWrite = false;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const TemporaryTextureKey&) const = default;
};

// Scratch render textures handed out by description and taken back; a returned texture waits on the free
// list (oldest first) to be reused and is destroyed once nobody took it for longer than the age-out limit.
// Main thread only.
class TemporaryTexturePool {
public:
    // Options of GetTemporary.
    enum : uint32_t { kCubeMap = 1, kCreateOnDemand = 2, kRandomWrite = 4 };

    TemporaryTexturePool() = default;
    ~TemporaryTexturePool();
    TemporaryTexturePool(const TemporaryTexturePool&) = delete;
    TemporaryTexturePool& operator=(const TemporaryTexturePool&) = delete;

    // Width or height below 1 sizes the texture from the current camera: -n gives its pixel size / n
    // (for both sides once either is below 1). Null for an invalid request or when no camera is current.
    // Read/write mode 1 is linear (no sRGB conversion).
    RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthFormat, int32_t format, uint32_t flags,
                                int32_t readWrite, int32_t antiAliasing);
    // Null does nothing; a texture the pool did not hand out is reported and left alone.
    void ReleaseTemporary(RenderTexture* texture);
    // One frame passes; returned textures older than maxAge passes are destroyed (0: all of them).
    void AgeOut(int32_t maxAge);
    // Destroys every texture the pool knows, handed out or returned.
    void ReleaseAll();

    size_t GetFreeCount() const { return m_FreeCount; }
    size_t GetUsedCount() const { return m_Used.size(); }
    int32_t GetCreationCount() const { return m_CreationCount; }

    // Hands the map's nodes out of a block pool of the node size, made at the first allocation.
    template <typename T>
    struct NodeAllocator {
        using value_type = T;
        std::unique_ptr<MemoryPool>* pool;

        explicit NodeAllocator(std::unique_ptr<MemoryPool>* owner) : pool(owner) {}
        template <typename U>
        NodeAllocator(const NodeAllocator<U>& other) : pool(other.pool) {}

        T* allocate(size_t count) {
            if (!FromPool(count)) {
                return static_cast<T*>(::operator new(count * sizeof(T)));
            }
            void* block = (*pool)->Allocate();
            if (block == nullptr) {
                throw std::bad_alloc();
            }
            return static_cast<T*>(block);
        }
        void deallocate(T* block, size_t count) {
            if (FromPool(count)) {
                (*pool)->Deallocate(block);
            } else {
                ::operator delete(block);
            }
        }
        bool FromPool(size_t count) {
            if (count != 1) {
                return false;
            }
            if (*pool == nullptr) {
                *pool = std::make_unique<MemoryPool>(false, "TemporaryTextureMap", int(sizeof(T)), 16 * 1024);
            }
            return sizeof(T) <= (*pool)->GetBlockSize();
        }
        template <typename U>
        bool operator==(const NodeAllocator<U>& other) const {
            return pool == other.pool;
        }
    };

private:
    struct FreeEntry {
        FreeEntry* previous;
        FreeEntry* next;
        int32_t frame;
        int32_t instanceID;
        TemporaryTextureKey key;
    };
    using UsedMap = std::map<int32_t, TemporaryTextureKey, std::less<int32_t>,
                             NodeAllocator<std::pair<const int32_t, TemporaryTextureKey>>>;

    void RemoveFree(FreeEntry* entry);

    // The block pools are declared first so that they outlive the containers taking blocks from them.
    std::unique_ptr<MemoryPool> m_EntryPool;
    std::unique_ptr<MemoryPool> m_NodePool;
    FreeEntry m_FreeSentinel{&m_FreeSentinel, &m_FreeSentinel, 0, 0, {}};
    size_t m_FreeCount = 0;
    UsedMap m_Used{UsedMap::allocator_type(&m_NodePool)};
    int32_t m_CreationCount = 0;
    int32_t m_FrameCount = 0;
};

// The engine's pool between CreateTemporaryTexturePool (engine start-up) and DestroyTemporaryTexturePool
// (shutdown); null outside.
TemporaryTexturePool* GetTemporaryTexturePool();
void CreateTemporaryTexturePool();
void DestroyTemporaryTexturePool();
