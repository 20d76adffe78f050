#pragma once

#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Process-wide objects are made and destroyed through this registry, not by static constructors:
// static constructors only register (initialise, clean up) pairs; runtime start-up runs the
// initialisers in ascending order once memory is up, runtime clean-up the clean-ups in reverse.

using StaticInitCallback = void (*)(void* userData);

class StaticInitRegistry {
public:
    static constexpr int32_t kMaxEntries = 350;

    // Registering more than kMaxEntries reports an assert and ends the process.
    void Register(StaticInitCallback initialize, StaticInitCallback cleanup, int32_t order, void* userData);
    // Sorts by order (registration order among equals) and runs every initialiser not yet run,
    // including those that the initialisers register meanwhile.
    void RunInitializers();
    // Runs every clean-up, last entry first, and clears the done flags: a later pass runs every
    // initialiser again.
    void RunCleanup();
    int32_t GetCount() const { return m_Count; }

private:
    struct Entry {
        int32_t order;
        void* userData;
        StaticInitCallback initialize; // may be null
        StaticInitCallback cleanup;    // may be null
        uint8_t done;
    };
    Entry m_Entries[kMaxEntries] = {};
    int32_t m_Count = 0;
};

// The process's registry.
StaticInitRegistry& GetStaticInitRegistry();

void RegisterStaticInitCallback(StaticInitCallback initialize, StaticInitCallback cleanup, int32_t order,
                                void* userData);
void RunStaticInitializers();
void RunStaticCleanup();

// Marks a library's registration file, whose static constructors add the library's classes and hooks to
// the layers below it. Nothing else refers to that file, so the build asks the linker for this symbol in
// every program that links the library (cmake/Vesprin.cmake).
#define VESPRIN_LAYER_REGISTRATION(library) extern "C" const int VesprinLayerRegistration_##library = 0

// Registers from a static constructor.
struct StaticInitCallbackRegistrar {
    StaticInitCallbackRegistrar(StaticInitCallback initialize, StaticInitCallback cleanup, int32_t order = 0,
                                void* userData = nullptr) {
        RegisterStaticInitCallback(initialize, cleanup, order, userData);
    }
};

// When a registered static object is created.
enum StaticObjectCreation : int32_t {
    kCreateAtRegistration = 0, // at once; only its clean-up is registered
    kCreateInInitPass = 1,     // by the initialisation pass
    kCreatedByOwner = 2,       // by its owner on first use; only its clean-up is registered
};

// Record of one process-wide heap object, kept in static storage.
struct StaticObjectRecord {
    static constexpr int kNameLength = 32; // 31 characters and the zero

    void* object = nullptr; // null until created
    MemoryLabel label = 0;
    int32_t alignment = 16;
    char firstName[kNameLength] = {};
    char secondName[kNameLength] = {};
    size_t size = 0;
    void (*construct)(void* memory) = nullptr;
    void (*destruct)(void* object) = nullptr;

    void Create();
    void Destroy();
};

// Fills the names (either may be null) and registers the record's creation and destruction.
void RegisterStaticObject(StaticObjectRecord& record, const char* firstName, const char* secondName,
                          StaticObjectCreation creation, int32_t order,
                          StaticInitRegistry& registry = GetStaticInitRegistry());

// A process-wide T made by the registry. Declare at namespace scope.
template <typename T>
class RegisteredStaticObject {
public:
    RegisteredStaticObject(MemoryLabel label, int32_t alignment, const char* firstName, const char* secondName,
                           StaticObjectCreation creation, int32_t order = 0,
                           StaticInitRegistry& registry = GetStaticInitRegistry()) {
        m_Record.label = label;
        // Never below what the type itself needs.
        m_Record.alignment =
            alignment > static_cast<int32_t>(alignof(T)) ? alignment : static_cast<int32_t>(alignof(T));
        m_Record.size = sizeof(T);
        m_Record.construct = [](void* memory) { new (memory) T(); };
        m_Record.destruct = [](void* object) { static_cast<T*>(object)->~T(); };
        RegisterStaticObject(m_Record, firstName, secondName, creation, order, registry);
    }

    // Null before creation and after clean-up.
    T* Get() const { return static_cast<T*>(m_Record.object); }
    // For objects their owner creates on first use.
    T& GetOrCreate() {
        m_Record.Create();
        return *Get();
    }
    const StaticObjectRecord& GetRecord() const { return m_Record; }

private:
    StaticObjectRecord m_Record;
};
