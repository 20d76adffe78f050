#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Stored math values: their components in order, no alignment.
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
