#pragma once

// What a texture benchmark needs of the engine, as in the player: memory, the class registry and a null
// device for the textures' identifiers; started once per process.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticInitialize.h"

inline void StartTextureBenchmarkEngine() {
    static const bool started = [] {
        SetMainThreadID(GetCurrentThreadID());
        InitializeMemory();
        RunStaticInitializers();
        RegisterAllClasses();
        InitializeAllClasses();
        SetGfxDevice(new GfxDeviceNull());
        return true;
    }();
    (void)started;
}
