#pragma once

// What the stored-object targets (textures, meshes) and their seeds need besides the fuzz engine: the class
// registry (they are objects made by their factories), a null graphics device (they take their IDs from
// it and upload to it) and the readers a file's bytes go through.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Fuzz/FuzzSupport.h"

inline void StartTextureFuzzWorld() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    StartFuzzEngine();
    RegisterAllClasses();
    InitializeAllClasses();
    // Kept until the process ends, as the engine is.
    SetGfxDevice(new GfxDeviceNull());
}

// Reads an object's stored bytes: reader 0 binary, 1 byte-swapping, 2 tolerant over `tree`, 3 the same over
// swapped data.
inline void ReadStoredObject(Object& object, int32_t reader, dynamic_array<uint8_t>& bytes, const TypeTree& tree,
                             MemoryLabel label) {
    MemoryCacheReader cacher(bytes);
    if (reader == 0) {
        BinaryStreamReader binary(0, label);
        binary.GetCachedReader().Begin(&cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(binary);
        binary.GetCachedReader().Finish();
    } else if (reader == 1) {
        SwappedBinaryStreamReader swapped(TransferFlags::SwapByteOrder, label);
        swapped.GetCachedReader().Begin(&cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(swapped);
        swapped.GetCachedReader().Finish();
    } else {
        TolerantReader tolerant;
        const uint32_t flags = reader == 3 ? uint32_t(TransferFlags::SwapByteOrder) : 0u;
        tolerant.Begin(tree.Root(), 0, bytes.size(), flags, label).Begin(&cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(tolerant);
        tolerant.GetCachedReader().Finish();
    }
}
