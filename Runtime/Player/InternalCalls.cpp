#include "Runtime/Player/InternalCalls.h"

CallbackArray<void()>& GetInternalCallRegistrars() {
    static CallbackArray<void()> registrars;
    return registrars;
}

void RegisterAllInternalCalls() {
    GetInternalCallRegistrars().Invoke();
}
