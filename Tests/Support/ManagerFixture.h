#pragma once

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Tests/Support/ObjectModel.h"

#include <memory>

namespace TestSupport {

struct DestroyObject {
    void operator()(Object* object) const {
        if (object != nullptr) {
            DestroySingleObject(object);
        }
    }
};
template <typename T>
using ObjectHandle = std::unique_ptr<T, DestroyObject>;

// A fresh object of a registered class, made through its factory.
template <typename T>
ObjectHandle<T> MakeObject(MemoryLabel label = kMemManager) {
    EnsureObjectModel();
    return ObjectHandle<T>(static_cast<T*>(ProduceObject(T::kClassID, 0, label, kCreateObjectDefault)));
}

// A manager placed in its table slot for the test's lifetime; the slot is emptied when it goes.
template <typename T>
ObjectHandle<T> MakeManagerInSlot(int32_t slot) {
    ObjectHandle<T> manager = MakeObject<T>();
    SetManagerInTable(slot, manager.get());
    return manager;
}

} // namespace TestSupport
