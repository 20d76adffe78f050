#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

// The device and camera state a render on request, a cube-map render or the global-illumination runtime
// saves around its render: viewport, current camera, active render texture, sRGB write, the three device
// matrices and the two global depth textures (each only when the global sheet holds it).
struct CameraStateSnapshot {
    RectInt viewport{0, 0, 0, 0};
    int32_t currentCamera = 0;
    int32_t activeRenderTexture = 0; // 0: the back buffer
    bool sRGBWrite = false;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
    bool hasDepthTexture = false;
    ShaderTextureEntry depthTexture{};
    bool hasDepthNormalsTexture = false;
    ShaderTextureEntry depthNormalsTexture{};

    static void Save(CameraStateSnapshot& snapshot, ShaderPassContext& context);
    static void Restore(const CameraStateSnapshot& snapshot, ShaderPassContext& context);
};
