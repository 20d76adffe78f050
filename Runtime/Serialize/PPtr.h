#pragma once

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <cstdio>

// A reference to an engine object by instance ID (0 = none). Stored as "m_FileID" (int32) directly
// followed by "m_PathID" (int64): 12 bytes, no alignment after.
template <typename T>
class PPtr {
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }

    int32_t m_InstanceID = 0;
};

// "PPtr<" + the registered class name + ">". The class names itself with GetClassStringStatic().
template <typename T>
const char* PPtrTypeString() {
    static const struct Name {
        char text[128];
        Name() { std::snprintf(text, sizeof(text), "PPtr<%s>", T::GetClassStringStatic()); }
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
        transfer.TransferPPtr(data.m_InstanceID);
    }
};

// Conversion between instance IDs and the file references of the serialized file being read or
// written. The persistent manager installs it; without one every reference converts to 0 / (0, 0).
struct FileReferenceConverter {
    int32_t (*toInstanceID)(int32_t fileID, int64_t pathID);
    void (*toFileReference)(int32_t instanceID, int32_t& fileID, int64_t& pathID);
};
void SetFileReferenceConverter(const FileReferenceConverter& converter);
int32_t ConvertFileReferenceToInstanceID(int32_t fileID, int64_t pathID);
void ConvertInstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID);
