#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Orders the after-load calls of objects that become live together (a loaded file or scene, the copies
// of one instantiation, the components of an activated game object): managers first, then assets,
// canvases, rect transforms, 2D colliders, other components, animators and script components last.
// One thread uses a queue at a time; only RegisterAll takes a lock.
class AfterLoadQueue {
public:
    static constexpr int kListCount = 10;

    struct Entry {
        Object* object;
        int32_t instanceID;
        int32_t classID; // from the flag word when added
    };

    explicit AfterLoadQueue(MemoryLabel label);

    // The list (0-9) whose calls a class gets.
    static int QueueForClass(int32_t classID);

    void Reserve(size_t count);
    void Add(Object& object);
    // Under the object-registry lock: writes every object's class bits and enters it into the map.
    void RegisterAll();
    // Loaded objects: each list by ascending instance ID, awake mode 3.
    void AfterLoadAllSorted();
    // Copies and activation: lists in the order of adding, except script components, which go by
    // execution order, then by descending instance ID.
    void AfterLoadAll(AwakeFromLoadMode mode);
    // Empties the lists and frees their storage.
    void Clear();

    const dynamic_array<Entry>& GetList(int index) const { return m_Lists[index]; }
    size_t Size() const;

private:
    void CallAfterLoad(const dynamic_array<Entry>& list, AwakeFromLoadMode mode);

    dynamic_array<Entry> m_Lists[kListCount];
};

// The execution order stored in the script of a live script component; 0 for any other object, a
// missing one or a script component without a script.
int32_t GetScriptExecutionOrder(int32_t instanceID);

// The scripting glue tells the queue how to read a script component's order. Until it does, or with
// null, every order is 0.
using ScriptExecutionOrderFunction = int32_t (*)(Object& scriptComponent);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
