#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

// A stored reference: "m_FileID" (int32) directly followed by "m_PathID" (int64), 12 bytes, no
// alignment after. Its type name is "PPtr<" + the registered class name + ">".
template <typename T>
const char* PPtrTypeString() {
    static const struct Name {
        char text[128];
        Name() { std::snprintf(text, sizeof(text), "PPtr<%s>", T::kClassName); }
    } name;
    return name.text;
}

template <typename T>
struct SerializeTraits<PPtr<T>> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 12;
    static const char* GetTypeString() { return PPtrTypeString<T>(); }
    template <class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer) {
        int32_t instanceID = data.GetInstanceID();
        transfer.TransferPPtr(instanceID);
        data.SetInstanceID(instanceID);
    }
};

// The object an instance ID names, for a field that keeps the object itself. Objects being read by
// the loader resolve through its in-load lookup, everything else as a PPtr does.
template <typename T>
T* ResolveReferencedObject(int32_t instanceID, uint32_t transferFlags) {
    if (instanceID == 0) {
        return nullptr;
    }
    if ((transferFlags & TransferFlags::ResolveThroughLoader) != 0) {
        return dynamic_cast<T*>(FindObjectForLoadingThreadInternal(instanceID));
    }
    return PPtr<T>(instanceID).Dereference();
}

// Whether a kind hands a visited reference back to the field: readers always, the remapper with
// write-back.
template <class TransferFunction>
bool ReplacesReferences(const TransferFunction& transfer) {
    if constexpr (requires { transfer.IsWriteBack(); }) {
        return transfer.IsWriteBack();
    } else {
        return TransferFunction::kIsReading;
    }
}

// A reference kept as an object pointer (may be null): stored and described exactly as a PPtr to
// its class.
template <typename T>
requires std::is_base_of_v<Object, T>
struct SerializeTraits<T*> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 12;
    static const char* GetTypeString() { return PPtrTypeString<T>(); }
    template <class TransferFunction>
    static void Transfer(T*& data, TransferFunction& transfer) {
        // A reader replaces the link, which may name an object that is gone: it is not looked at.
        int32_t instanceID = !TransferFunction::kIsReading && data != nullptr ? data->GetInstanceID() : 0;
        transfer.TransferPPtr(instanceID);
        if (ReplacesReferences(transfer)) {
            data = ResolveReferencedObject<T>(instanceID, transfer.GetFlags());
        }
    }
};
