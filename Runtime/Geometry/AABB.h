#pragma once

#include "Runtime/Math/Vector3.h"

// An axis-aligned box by its centre and its half size.
struct AABB {
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Extent{0.0f, 0.0f, 0.0f};

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    friend constexpr bool operator==(const AABB&, const AABB&) = default;

    // Stored as "AABB": "m_Center" then "m_Extent", each a "Vector3f" marked as a plain value record.
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Center, "m_Center", 0x200000);
        transfer.Transfer(m_Extent, "m_Extent", 0x200000);
    }
};
