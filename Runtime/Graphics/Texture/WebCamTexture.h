#pragma once

#include <cstdint>

// What the engine keeps of a web-cam texture's frames: the texture identifier the camera's frames are
// registered under, the native texture of the last frame and whether a frame came since the engine
// last took one. Main thread.
struct WebCamTextureData {
    uint32_t texID = 0;
    intptr_t nativeTexture = 0;
    bool newFrameAvailable = false;
};

// A new frame: keeps its native texture, marks it new and registers it with the current device under
// the record's identifier (as a 2D texture). A null record does nothing.
void UpdateWebCamTextureFrame(intptr_t nativeTexture, WebCamTextureData* record);
