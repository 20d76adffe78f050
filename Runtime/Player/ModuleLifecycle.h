#pragma once

#include "Runtime/Utilities/CallbackArray.h"

#include <cstddef>

// The hooks through which engine modules join start-up and shutdown without the core knowing them. Each
// module's registration adds one callback to list 1, one to list 0 and one to list 2, in that order.
struct ModuleLifecycleCallbacks {
    CallbackArray<void()> initialize;                                             // list 0: start-up
    CallbackArray<void()> list1;                                                  // list 1
    CallbackArray<void()> cleanup;                                                // list 2: shutdown
    CallbackArray<void(ModuleLifecycleCallbacks& record, void* context)> prepare; // list 3: once
    bool done = false;
};

// Made (zero-filled) on first use; freed by the static clean-up.
ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks();

// One module's registration. The player gives the fixed module order at start-up (tests their own).
using ModuleRegistration = void (*)(ModuleLifecycleCallbacks& record);
void SetModuleRegistrations(const ModuleRegistration* registrations, size_t count);
// Calls every registration in the order given.
void RunModuleStaticInitializers(ModuleLifecycleCallbacks& record);

// Once per process: the registrations, then list 3 with the record and context; sets the done flag.
void EnsureModulesInitialized(ModuleLifecycleCallbacks& record, void* context);
// Engine start-up without graphics: list 0, in registration order.
void RunModuleInitializeHooks(ModuleLifecycleCallbacks& record);
// Engine shutdown: list 2, in registration order.
void RunModuleCleanupHooks(ModuleLifecycleCallbacks& record);
