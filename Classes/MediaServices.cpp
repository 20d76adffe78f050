#include "Classes/MediaServices.h"

#include "Classes/CVTextureCache.h"
#include "Classes/Direv/CMVideoSampling.h"
#include "Classes/Direv/CameraCapture.h"
#include "Classes/DirevAppController.h"
#include "Classes/DisplaySurface.h"
#include "Runtime/Graphics/Texture/WebCamTexture.h"

void InstallMediaServices() {
    VideoSamplingServices services;
    services.createTextureCache = &CreateTextureCache;
    services.flushTextureCache = &FlushTextureCache;
    services.createTextureFromTextureCache = &CreateTextureFromTextureCache;
    services.textureFromCacheTexture = &GetTextureFromCVTextureCache;
    services.usesOpenGLES = [] { return DirevSelectedRenderingAPI() != apiMetal; };
    SetVideoSamplingServices(services);
    SetWebCamFrameUpdate([](intptr_t nativeTexture, void* webCamTexture) {
        UpdateWebCamTextureFrame(nativeTexture, static_cast<WebCamTextureData*>(webCamTexture));
    });
}
