#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include "Runtime/Threads/Clock.h"

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t backBytes, int32_t frontBytes,
                                     int32_t depth, int32_t samples) {
    screenWidth = width;
    screenHeight = height;
    if (backBytes >= 0) {
        backBufferBytes = backBytes;
    }
    if (frontBytes >= 0) {
        frontBufferBytes = frontBytes;
    }
    if (depth >= 0) {
        depthBytes = depth;
    }
    if (samples >= 0) {
        antiAliasingSamples = samples;
    }
    const int64_t sampleCount = antiAliasingSamples > 1 ? antiAliasingSamples : 1;
    screenBytes = static_cast<int32_t>(int64_t(width) * height *
                                       (frontBufferBytes + sampleCount * (backBufferBytes + depthBytes)));
}

void GfxDeviceStats::BeginFrameStats() {
    frameStartTime = GetTimeSinceStartupSeconds();
    frameRunning = true;
}

void GfxDeviceStats::EndFrameStats() {
    if (frameRunning) {
        frameTimeTotal += static_cast<float>(GetTimeSinceStartupSeconds() - frameStartTime);
        frameRunning = false;
    }
}
