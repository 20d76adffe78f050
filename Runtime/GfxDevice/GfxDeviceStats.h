#pragma once

#include <cstdint>

// Per-frame rendering counters of a device, and the screen's memory.
class GfxDeviceStats {
public:
    struct DrawStats {
        int32_t calls = 0, objects = 0, primitives = 0, vertices = 0;
    };
    // Uploads into device buffers of one kind: their count and bytes.
    struct BufferUploadStats {
        int32_t uploads = 0;
        int64_t bytes = 0;
        void Add(int64_t byteCount) {
            uploads += 1;
            bytes += byteCount;
        }
    };
    struct FrameStats {
        int32_t renderTargetChanges = 0;
        BufferUploadStats vertexBufferUploads;
        BufferUploadStats indexBufferUploads;
        DrawStats draws;
        DrawStats batches; // calls counts batches
        int32_t appliedPasses = 0;
        int32_t shadowCasters = 0;
        int32_t usedTextureCount = 0;
        int32_t skinnedMeshes = 0; // skinned on the GPU
        int64_t skinnedVertices = 0;
        uint64_t batchingTicks = 0; // time spent in dynamic batching, machine ticks
        uint64_t clearTicks = 0;    // time spent in cameras' clears, machine ticks
    };

    GfxDeviceStats() { ResetFrameStats(); }
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t backBufferBytes, int32_t frontBufferBytes,
                                 int32_t depthBytes, int32_t samples);
    virtual ~GfxDeviceStats() = default;

    void ResetFrameStats() { frame = FrameStats(); }
    void BeginFrameStats();
    void EndFrameStats();
    // The part SaveStats and RestoreStats carry: every counter, the batching time and the frame total.
    void CopyAllDrawStats(const GfxDeviceStats& other) {
        frame = other.frame;
        frameTimeTotal = other.frameTimeTotal;
    }

    void AddDrawCall(int32_t primitives, int32_t vertices, int32_t objects) {
        frame.draws.calls += 1;
        frame.draws.objects += objects;
        frame.draws.primitives += primitives;
        frame.draws.vertices += vertices;
    }
    void AddBatch(int32_t primitives, int32_t vertices, int32_t objects) {
        frame.batches.calls += 1;
        frame.batches.objects += objects;
        frame.batches.primitives += primitives;
        frame.batches.vertices += vertices;
    }

    FrameStats frame;
    double frameStartTime = 0.0;
    float frameTimeTotal = 0.0f;
    bool frameRunning = false;

    int32_t screenWidth = 64, screenHeight = 64;
    int32_t frontBufferBytes = 4, backBufferBytes = 4, depthBytes = 4;
    int32_t antiAliasingSamples = 0;
    int32_t screenBytes = 0xC000;
};
