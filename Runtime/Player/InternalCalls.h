#pragma once

#include "Runtime/Utilities/CallbackArray.h"

// The native bindings of the script-facing API register their internal calls by name through a function
// each library of bindings adds here at static initialisation; start-up runs them all, once, before the
// script runtime is initialised.
using InternalCallRegistrar = void (*)();
CallbackArray<void()>& GetInternalCallRegistrars();
inline void AddInternalCallRegistrar(InternalCallRegistrar registrar) {
    CallbackArray_Register(GetInternalCallRegistrars(), registrar);
}

// Registers every native binding of the script-facing API.
void RegisterAllInternalCalls();
