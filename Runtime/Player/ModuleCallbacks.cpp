#include "Runtime/Player/ModuleCallbacks.h"

ModuleCallbacks& GetModuleCallbacks() {
    static ModuleCallbacks callbacks;
    return callbacks;
}

void CallModuleCallback(int slot) {
    if (ModuleCallbacks::Function function = GetModuleCallbacks().slots[slot]) {
        function();
    }
}
