#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// Where streamed data of an object lies outside it.
struct StreamingInfo {
    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        // The path string aligns itself, which also ends the structure on a multiple of 4.
        transfer.Transfer(path, "path");
    }
};
