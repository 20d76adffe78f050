#pragma once

// What the texture target and its seeds need besides the fuzz engine: the class registry (textures are
// objects made by their factories) and a null graphics device (textures take their IDs from it and
// upload to it).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/ClassRegistry.h"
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
