#include "Runtime/Graphics/Texture/WebCamTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void UpdateWebCamTextureFrame(intptr_t nativeTexture, WebCamTextureData* record) {
    if (record == nullptr) {
        return;
    }
    record->nativeTexture = nativeTexture;
    record->newFrameAvailable = true;
    if (IsGfxDeviceCreated()) {
        GetGfxDevice().RegisterNativeTexture(record->texID, nativeTexture);
    }
}
