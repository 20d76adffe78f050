#pragma once

// Fixed points of the frame at which optional modules hook in: 44 slots, empty at start. Each
// module fills its own slots when it initialises; the frame calls a slot only when it is filled.
struct ModuleCallbacks {
    static constexpr int kSlotCount = 44;
    using Function = void (*)();
    Function slots[kSlotCount] = {};
};

ModuleCallbacks& GetModuleCallbacks();
// Calls the slot when it is filled.
void CallModuleCallback(int slot);
