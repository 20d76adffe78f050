#include "Runtime/Player/ModuleCallbacks.h"

ModuleCallbacks& GetModuleCallbacks() {
    static ModuleCallbacks callbacks;
    return callbacks;
}
