#pragma once

// What the field routines of engine classes share: the link flags, the stored form of shared
// strings, and the definition of a class's six transfer operations.

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/SharedString.h"

#include <type_traits>
#include <vector>

// Meta flags of the links between game objects, components and transforms, as stored.
enum : uint32_t {
    kObjectLinkMeta = 0x10001,       // a transform's father
    kStrongObjectLinkMeta = 0x10041, // components, their game object, a transform's children
};

// A shared string field, stored as "string"; read text is kept under the owner's label.
template <class TransferFunction>
void TransferSharedString(TransferFunction& transfer, SharedString& text, const char* name, MemoryLabel label,
                          uint32_t meta = 0) {
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        EngineString value(text.c_str());
        transfer.Transfer(value, name, meta);
        if constexpr (TransferFunction::kIsReading) {
            text.Assign(value.c_str(), label);
        }
    }
}

// An array of shared strings, stored as an array of "string"; read texts are kept under the owner's label.
template <class TransferFunction, class SharedStringArray>
void TransferSharedStringArray(TransferFunction& transfer, SharedStringArray& texts, const char* name,
                               MemoryLabel label) {
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        std::vector<EngineString, LabelAllocator<EngineString, kMemTempAlloc>> values;
        for (const SharedString& text : texts) {
            values.emplace_back(text.c_str());
        }
        transfer.Transfer(values, name);
        if constexpr (TransferFunction::kIsReading) {
            texts.clear();
            for (const EngineString& value : values) {
                texts.emplace_back(value.c_str(), label);
            }
        }
    }
}

// Defines the six transfer operations of a class that said DECLARE_OBJECT_TRANSFER, after its
// Transfer routine. The routine is also instantiated for every kind, so that derived classes in other
// files can start theirs with it.
#define IMPLEMENT_OBJECT_TRANSFER(Class)                                                                               \
    template void Class::Transfer(BinaryStreamWriter&);                                                                \
    template void Class::Transfer(BinaryStreamReader&);                                                                \
    template void Class::Transfer(ReferenceRemapper&);                                                                 \
    template void Class::Transfer(TypeTreeBuilder&);                                                                   \
    template void Class::Transfer(SwappedBinaryStreamReader&);                                                         \
    template void Class::Transfer(TolerantReader&);                                                                    \
    void Class::VirtualRedirectTransfer(BinaryStreamWriter& transfer) {                                                \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(BinaryStreamReader& transfer) {                                                \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(ReferenceRemapper& transfer) {                                                 \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(TypeTreeBuilder& transfer) {                                                   \
        transfer.TransferRoot(*this, ClassNameOf(GetClassID()));                                                       \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(SwappedBinaryStreamReader& transfer) {                                         \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(TolerantReader& transfer) {                                                    \
        transfer.TransferRoot(*this, ClassNameOf(GetClassID()));                                                       \
    }
