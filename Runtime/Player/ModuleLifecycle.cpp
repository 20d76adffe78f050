#include "Runtime/Player/ModuleLifecycle.h"

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

RegisteredStaticObject<ModuleLifecycleCallbacks> gRecord(kMemManager, 16, "", "", kCreatedByOwner);

const ModuleRegistration* gRegistrations = nullptr;
size_t gRegistrationCount = 0;

} // namespace

ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks() {
    return gRecord.GetOrCreate();
}

void SetModuleRegistrations(const ModuleRegistration* registrations, size_t count) {
    gRegistrations = registrations;
    gRegistrationCount = count;
}

void RunModuleStaticInitializers(ModuleLifecycleCallbacks& record) {
    for (size_t i = 0; i < gRegistrationCount; ++i) {
        gRegistrations[i](record);
    }
}

void EnsureModulesInitialized(ModuleLifecycleCallbacks& record, void* context) {
    if (record.done) {
        return;
    }
    RunModuleStaticInitializers(record);
    record.prepare.Invoke(record, context);
    record.done = true;
}

void RunModuleInitializeHooks(ModuleLifecycleCallbacks& record) {
    EnsureModulesInitialized(record, nullptr);
    record.initialize.Invoke();
}

void RunModuleCleanupHooks(ModuleLifecycleCallbacks& record) {
    EnsureModulesInitialized(record, nullptr);
    record.cleanup.Invoke();
}
