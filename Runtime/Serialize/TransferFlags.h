#pragma once

#include <cstdint>

// Pass-wide flags given to a transfer kind when it is made. Bits not named here are chosen by the
// serialized-file reader and by class routines; the kinds carry them without looking.
namespace TransferFlags {
enum : uint32_t {
    FileReferences = 0x1,            // references stored as (file ID, path ID), converted by the persistent manager
    ApplyIndexExemption = 0x20,      // the type-tree builder gives index -1 to IndexExempt nodes
    SwapByteOrder = 0x200,           // stored data is in the other byte order
    CloneObject = 0x4000,            // an in-memory object copy
    ResolveThroughLoader = 0x800000, // references kept as pointers resolve through the in-load lookup
};
}

// Per-field flags given with every field visit.
namespace MetaFlags {
enum : uint32_t {
    StrongReference = 0x40, // followed when the objects reachable from an object are collected
    IndexExempt = 0x1000,
    AlignAfter = 0x4000,   // the stored data is padded to a multiple of 4 after this field
    ChildAligned = 0x8000, // a descendant carries AlignAfter: the byte size cannot step over the node
};
}
