#pragma once

// The six transfer kinds, for the .cpp files that instantiate a class's field-visiting routine.

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"

// In the class's .cpp, after the template routine.
#define VESPRIN_IMPLEMENT_OBJECT_TRANSFER(Class)                                                                       \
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
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(SwappedBinaryStreamReader& transfer) {                                         \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::VirtualRedirectTransfer(TolerantReader& transfer) {                                                    \
        Transfer(transfer);                                                                                            \
    }
