#include "Runtime/Utilities/StaticInitialize.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Constant-initialised: static constructors anywhere may register before this file's code runs.
constinit StaticInitRegistry gRegistry;

void CopyName(char (&target)[StaticObjectRecord::kNameLength], const char* name) {
    if (name == nullptr) {
        target[0] = '\0';
        return;
    }
    std::strncpy(target, name, sizeof(target) - 1);
    target[sizeof(target) - 1] = '\0';
}

void CreateRecord(void* record) {
    static_cast<StaticObjectRecord*>(record)->Create();
}

void DestroyRecord(void* record) {
    static_cast<StaticObjectRecord*>(record)->Destroy();
}

} // namespace

void StaticInitRegistry::Register(StaticInitCallback initialize, StaticInitCallback cleanup, int32_t order,
                                  void* userData) {
    if (m_Count >= kMaxEntries) {
        // A dropped entry would leave some process-wide object unmade or never cleaned up, far from here;
        // every run registers the same set, so stopping shows the fault on the first run of a build.
        ReportAssertFailure("m_Count < kMaxEntries", __FILE__, __LINE__,
                            "static initialisation registry is full (%d entries)", kMaxEntries);
        std::abort();
    }
    m_Entries[m_Count++] = Entry{order, userData, initialize, cleanup, 0};
}

void StaticInitRegistry::RunInitializers() {
    std::stable_sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (int32_t i = 0; i < m_Count; ++i) {
        Entry& entry = m_Entries[i];
        if (entry.initialize != nullptr && entry.done == 0) {
            entry.initialize(entry.userData);
            // The callback may have registered more entries; index i is still this one.
            m_Entries[i].done = 1;
        }
    }
}

void StaticInitRegistry::RunCleanup() {
    for (int32_t i = m_Count - 1; i >= 0; --i) {
        if (m_Entries[i].cleanup != nullptr) {
            m_Entries[i].cleanup(m_Entries[i].userData);
        }
        // What the clean-up destroyed the next pass makes again: a later runtime start-up in this process
        // (the headless driver, tests) must find the same objects the first one did.
        m_Entries[i].done = 0;
    }
}

StaticInitRegistry& GetStaticInitRegistry() {
    return gRegistry;
}

void RegisterStaticInitCallback(StaticInitCallback initialize, StaticInitCallback cleanup, int32_t order,
                                void* userData) {
    gRegistry.Register(initialize, cleanup, order, userData);
}

void RunStaticInitializers() {
    gRegistry.RunInitializers();
}

void RunStaticCleanup() {
    gRegistry.RunCleanup();
}

void StaticObjectRecord::Create() {
    if (object != nullptr) {
        return;
    }
    void* memory = EngineAllocate(size, label, static_cast<size_t>(alignment), "", __LINE__);
    construct(memory);
    object = memory;
}

void StaticObjectRecord::Destroy() {
    if (object == nullptr) {
        return;
    }
    destruct(object);
    EngineFree(object, label);
    object = nullptr;
}

void RegisterStaticObject(StaticObjectRecord& record, const char* firstName, const char* secondName,
                          StaticObjectCreation creation, int32_t order, StaticInitRegistry& registry) {
    CopyName(record.firstName, firstName);
    CopyName(record.secondName, secondName);
    if (creation == kCreateAtRegistration) {
        record.Create();
    }
    registry.Register(creation == kCreateInInitPass ? &CreateRecord : nullptr, &DestroyRecord, order, &record);
}
