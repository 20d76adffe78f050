#pragma once

// Stored forms of the small engine value types that many classes carry.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SharedString.h"

#include <cstdint>

template <>
struct SerializeTraits<Vector2f> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 8;
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer) {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct SerializeTraits<Vector3f> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer) {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

// Sixteen single bytes "bytes[0]" to "bytes[15]".
template <>
struct SerializeTraits<Hash128> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    static void Transfer(Hash128& data, TransferFunction& transfer) {
        static constexpr const char* kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i) {
            transfer.Transfer(data.bytes[i], kNames[i]);
        }
    }
};

// A shared string is stored as a plain "string"; reading makes a fresh one under `label`.
template <class TransferFunction>
void TransferSharedString(TransferFunction& transfer, SharedString& data, const char* name, MemoryLabel label,
                          uint32_t meta = 0) {
    EngineString text(data.c_str());
    transfer.Transfer(text, name, meta);
    if constexpr (TransferFunction::kIsReading) {
        if (text != data.c_str()) {
            data.Assign(text.c_str(), label);
        }
    }
}
