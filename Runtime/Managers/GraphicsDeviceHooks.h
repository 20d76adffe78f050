#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class JobQueue;

// What the managers and the player ask of the graphics device, which sits in a layer above them. The
// graphics layer installs it at start-up; while it is empty there is no device: none is created, sRGB
// reading and writing count as supported (the capabilities' default) and plug-in events have nothing
// to bracket. Any member may be null.
struct GraphicsDeviceHooks {
    bool (*isDeviceCreated)();
    bool (*hasSRGBReadWrite)();
    // Around a native plug-in's render event; only while a device exists.
    void (*beginNativeAccess)();
    void (*endNativeAccess)();
    // After a single scene load: the device re-reads its state instead of trusting its cache.
    void (*forgetCachedState)();
    // Engine clean-up: the device finishes queued rendering before objects go.
    void (*finishRendering)();

    // The frame's device operations (start-up and the player loop). Without a device: present right after
    // rendering, always valid, no frame.
    bool (*presentsAtFrameEnd)();
    void (*beginFrame)();
    void (*endFrame)();
    bool (*isInsideFrame)();
    void (*setProjectionFlipY)(bool flip);
    void (*presentFrame)();
    void (*resetFrameStats)();
    bool (*isValidState)();
    // True when the device recovered and is valid again.
    bool (*handleInvalidState)();
    void (*asyncUploadTimeSlice)(int32_t timeSliceMS, int32_t bufferSizeMB);
    void (*notifyDynamicVBOFrame)(uint16_t frame);
    bool (*getSRGBWrite)();
    void (*setSRGBWrite)(bool enable);
    // Empty when the device's capabilities are enough, else why not.
    EngineString (*checkGpuSupported)();
    void (*setGraphicsJobQueue)(JobQueue* queue);
};
// Start-up (and tests); an empty record removes the device.
void SetGraphicsDeviceHooks(const GraphicsDeviceHooks& hooks);
const GraphicsDeviceHooks& GetGraphicsDeviceHooks();

bool IsGraphicsDeviceCreated();
bool GraphicsDeviceHasSRGBReadWrite();
