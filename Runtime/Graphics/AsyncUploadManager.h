#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class Object;

// The face of the asynchronous texture upload manager as the texture code fills and queues its requests
// (on the loading thread) and waits for them (on the main thread). The manager itself, with its ring
// buffer, read slots and per-frame uploads, belongs to the renderers' layer; until it installs itself,
// GetAsyncUploadManager answers null and streamed textures are not queued.

// Bits of AsyncUploadRequest::flags.
enum : uint32_t {
    kAsyncUploadMipCountMask = 0xFFu,       // bits 0-7
    kAsyncUploadAnisoShift = 8,             // bits 8-13
    kAsyncUploadDimensionShift = 14,        // bits 14-17: 2 a 2D texture, 4 a cube map
    kAsyncUploadUsageShift = 18,            // bits 18-21: "m_LightmapFormat"
    kAsyncUploadFilterShift = 22,           // bits 22-24
    kAsyncUploadWrapShift = 25,             // bits 25-26
    kAsyncUploadColorSpaceShift = 27,       // bits 27-28
    kAsyncUploadNeedsConversion = 1u << 29, // the bytes are converted before upload
    kAsyncUploadSecondTexture = 1u << 30,   // the unscaled copy is uploaded too
    kAsyncUploadMoreThanOneMip = 1u << 31,  // the stored data has more than one mip level
    kAsyncUploadWrapMask = 3u << kAsyncUploadWrapShift,
};

// One image the manager produces from the read bytes before upload: [0] the converted (device-sized)
// image, [1] the unscaled copy.
struct AsyncUploadImage {
    uint8_t* data = nullptr; // the manager's
    uint32_t size = 0;       // bytes, all mip levels
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
};

struct AsyncUploadRequest {
    uint32_t textureID = 0;
    uint32_t secondTextureID = 0; // with kAsyncUploadSecondTexture
    Object* texture = nullptr;
    EngineString name; // labels the device texture
    EngineString path; // resolved path of the file holding the bytes
    uint32_t offset = 0;
    uint32_t sourceImageSize = 0; // bytes of one stored image (a cube map: one face)
    uint32_t imageSize = 0;       // bytes read per image
    int32_t imageCount = 1;       // 1; cube maps read six faces as one image
    int32_t width = 0;
    int32_t height = 0;
    int32_t sourceFormat = 0;
    int32_t format = 0;
    uint32_t uploadFlags = 0; // device upload flags of the target
    uint32_t flags = 0;       // the bits above
    float mipBias = 0.0f;
    // The device size of the target (also after conversion) and its texel size.
    int32_t glWidth = 0;
    int32_t glHeight = 0;
    float texelSizeX = 1.0f;
    float texelSizeY = 1.0f;
    AsyncUploadImage images[2];
};

// A queued request and its completion counter at queue time: the request is done once the counter moved.
struct AsyncUploadFence {
    AsyncUploadRequest* request = nullptr;
    uint32_t counter = 0;
};

class AsyncUploadManager {
public:
    virtual ~AsyncUploadManager() = default;
    // A cleared request record from the pool.
    virtual AsyncUploadRequest* AcquireRequest() = 0;
    // Hands the request to the upload thread; any thread.
    virtual AsyncUploadFence QueueRequest(AsyncUploadRequest* request) = 0;
    virtual bool IsRequestDone(const AsyncUploadFence& fence) const = 0;
    // Once done: whether its read or an upload failed, leaving the texture without device data.
    virtual bool DidRequestFail(const AsyncUploadFence& /*fence*/) const { return false; }
};

// Null until the renderers' layer installs its manager (null removes it).
AsyncUploadManager* GetAsyncUploadManager();
void SetAsyncUploadManager(AsyncUploadManager* manager);
