#include "Runtime/Player/RegisterAllInternalCalls.h"

namespace {
void (*gRegistration)() = nullptr;
} // namespace

void RegisterAllInternalCalls() {
    if (gRegistration != nullptr) {
        gRegistration();
    }
}

void SetInternalCallRegistration(void (*registration)()) {
    gRegistration = registration;
}
