#pragma once

#include "Runtime/Math/Color.h"

#include <cstdint>

class Texture;
class Texture2D;

// What the camera layer does for screen-space drawing; null members draw nothing.
struct GUIDrawingHooks {
    // Draws the texture into the rectangle of GUI pixels (a negative height draws it flipped).
    void (*drawGUITexture)(float x, float y, float width, float height, Texture* texture, ColorRGBA32 tint);
    // Loads the projection that maps GUI pixels onto the whole screen.
    void (*loadFullScreenPixelMatrix)();
};
void SetGUIDrawingHooks(const GUIDrawingHooks& hooks);
const GUIDrawingHooks& GetGUIDrawingHooks();

// Seconds the splash shows, when its fade begins and how long it lasts.
constexpr float kSplashDuration = 4.5f;
constexpr float kSplashFadeStart = 3.8f;
constexpr float kSplashFadeLength = 0.70000005f;

// Per frame after the cameras: the development watermark and, early in the run, the engine splash.
void DrawSplashAndWatermarks();
// Draws the splash for the run time t (seconds).
void DrawSplashScreen(float t);
// Top right, `top` pixels below the top (negative: from the bottom); the texture's height, 0 without it.
int32_t DrawWatermark(Texture2D* texture, int32_t top);
// The splash's alpha at run time t: 1 until the fade, then a smoothstep down to 0.
float SplashAlpha(float t);
