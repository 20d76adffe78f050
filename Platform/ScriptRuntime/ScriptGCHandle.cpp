// Handles are indexes into two tables of slots, kept in chunks that never move. Strong slots are in
// scanned, uncollectable memory, so they are roots. Weak slots are in unscanned memory and hold the
// object's address hidden from the collector, with a disappearing link that clears the slot when the
// object is collected. Handle value: (index + 1) << 1, low bit set for weak handles.

#include "Platform/ScriptRuntime/ScriptGCHandle.h"

#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

#include <gc.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kMaxChunks = 8192;

struct HandleTable {
    std::array<void**, kMaxChunks> chunks{};
    std::atomic<uint32_t> used{0}; // slots handed out at least once
    std::vector<uint32_t> freeSlots;
    bool weak = false;
};

std::mutex& TablesMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

HandleTable& Table(bool weak) {
    static HandleTable* tables = [] {
        auto* made = new HandleTable[2];
        made[1].weak = true;
        return made;
    }();
    return tables[weak ? 1 : 0];
}

void** SlotAt(HandleTable& table, uint32_t index) {
    return &table.chunks[index / kChunkSlots][index % kChunkSlots];
}

ScriptGCHandle NewHandle(System::Object* object, bool weak) {
    ScriptHeapInitialize();
    HandleTable& table = Table(weak);
    std::lock_guard lock(TablesMutex());
    uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        index = table.used;
        if (index / kChunkSlots >= kMaxChunks) {
            return 0;
        }
        void**& chunk = table.chunks[index / kChunkSlots];
        if (chunk == nullptr) {
            size_t bytes = kChunkSlots * sizeof(void*);
            chunk = static_cast<void**>(weak ? ScriptAllocateAtomicUncollectable(bytes)
                                             : ScriptAllocateUncollectable(bytes));
        }
        ++table.used;
    }
    void** slot = SlotAt(table, index);
    if (weak) {
        if (object != nullptr) {
            *slot = reinterpret_cast<void*>(GC_HIDE_POINTER(object));
            GC_general_register_disappearing_link(slot, object);
        }
    } else {
        *slot = object;
    }
    return ((index + 1) << 1) | (weak ? 1u : 0u);
}

struct WeakRead {
    void** slot;
    void* object;
};

void* GC_CALLBACK ReadWeakSlot(void* data) {
    auto* read = static_cast<WeakRead*>(data);
    void* hidden = *read->slot;
    read->object = hidden ? GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(hidden)) : nullptr;
    return nullptr;
}

bool Decode(ScriptGCHandle handle, HandleTable*& table, uint32_t& index) {
    if (handle < 2) {
        return false;
    }
    table = &Table((handle & 1) != 0);
    index = (handle >> 1) - 1;
    return index < table->used;
}

} // namespace

ScriptGCHandle ScriptGCHandleNew(System::Object* object) {
    return NewHandle(object, false);
}

ScriptGCHandle ScriptGCHandleNewWeak(System::Object* object) {
    return NewHandle(object, true);
}

bool ScriptGCHandleIsWeak(ScriptGCHandle handle) {
    return (handle & 1) != 0;
}

System::Object* ScriptGCHandleGetTarget(ScriptGCHandle handle) {
    HandleTable* table;
    uint32_t index;
    if (!Decode(handle, table, index)) {
        return nullptr;
    }
    void** slot = SlotAt(*table, index);
    if (!table->weak) {
        return static_cast<System::Object*>(*slot);
    }
    // The collector clears weak slots with the world stopped; reading under its lock sees the slot
    // either before the object died or cleared, never a freed object.
    WeakRead read{slot, nullptr};
    GC_call_with_alloc_lock(&ReadWeakSlot, &read);
    return static_cast<System::Object*>(read.object);
}

void ScriptGCHandleFree(ScriptGCHandle handle) {
    HandleTable* table;
    uint32_t index;
    if (!Decode(handle, table, index)) {
        return;
    }
    std::lock_guard lock(TablesMutex());
    void** slot = SlotAt(*table, index);
    if (table->weak && *slot != nullptr) {
        GC_unregister_disappearing_link(slot);
    }
    *slot = nullptr;
    table->freeSlots.push_back(index);
}
