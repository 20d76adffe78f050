#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/SharedString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

// The objects that start-up (in "globalgamemanagers.assets") and scene loading read first.
class PreloadData : public NamedObject {
public:
    static constexpr int32_t kClassID = kPreloadDataClassID;
    static constexpr const char* kClassName = "PreloadData";

    PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // The instance IDs of m_Assets in order.
    void GetAssetInstanceIDs(dynamic_array<int32_t>& out) const;

    dynamic_array<PPtr<Object>> m_Assets{kMemDynamicArray};
    std::vector<SharedString, LabelAllocator<SharedString, kMemDefault>> m_Dependencies;
};
