#pragma once

// The six transfer operations of an engine class, all routed to its one field-visiting routine
// `template <class TransferFunction> void Transfer(TransferFunction&)`.

#include "Runtime/Objects/Object.h"

#define VESPRIN_DECLARE_OBJECT_TRANSFER                                                                                \
    template <class TransferFunction>                                                                                  \
    void Transfer(TransferFunction& transfer);                                                                         \
    void VirtualRedirectTransfer(BinaryStreamWriter& transfer) override;                                               \
    void VirtualRedirectTransfer(BinaryStreamReader& transfer) override;                                               \
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override;                                                \
    void VirtualRedirectTransfer(TypeTreeBuilder& transfer) override;                                                  \
    void VirtualRedirectTransfer(SwappedBinaryStreamReader& transfer) override;                                        \
    void VirtualRedirectTransfer(TolerantReader& transfer) override;
