#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <cstdio>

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

// (0, 0) is no reference; everything else is the persistent manager's to translate.
inline int32_t ConvertFileReferenceToInstanceID(int32_t fileID, int64_t pathID) {
    return pathID == 0 ? 0 : FileReferenceToInstanceID(fileID, pathID);
}
inline void ConvertInstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) {
    InstanceIDToFileReference(instanceID, fileID, pathID);
}
