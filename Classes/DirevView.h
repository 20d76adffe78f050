#pragma once

#include "Classes/DisplayManager.h"
#include "Platform/Shell/ShellTouch.h"
#include "Platform/Shell/ShellViewController.h"

#include <cstdint>
#include <memory>

// The orientation the content shows after the interface turns by the transform's angle (0, 90, -90 or
// 180 degrees; another angle is an assertion failure): a table of the four start orientations. Another
// start orientation is printed and kept.
int32_t OrientationAfterTransform(int32_t current, const ShellTransform& transform);

// The game view: the one full-screen view the engine renders into and the source of touches. It tracks
// its size and the content orientation and rebuilds the main display's surface when they change.
class DirevView : public DirevRenderingView {
public:
    // The main screen's bounds and scale.
    static std::unique_ptr<DirevView> InitFromMainScreen();
    DirevView(ShellRect frame, float scaleFactor, uintptr_t nativeWindow = 0);

    // The view's size in points: the pixel size goes to the screen state, which answers the content
    // orientation.
    void OnUpdateSurfaceSize(float width, float height);
    void LayoutSubviews() override;
    void WillRotateToOrientation(int32_t to, int32_t from);
    void DidRotate();
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();
    void Touches(const ShellTouchSet& changed, const ShellTouchSet& all);
    int32_t ContentOrientation() const { return m_CurOrientation; }
    bool NeedsRecreate() const { return m_RecreateView; }
    float SurfaceWidth() const { return m_SurfaceWidth; }
    float SurfaceHeight() const { return m_SurfaceHeight; }

private:
    float m_SurfaceWidth = 0, m_SurfaceHeight = 0;
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
};

// The surface the game view wants: the quality level's anti-aliasing, the screen's requested size, the
// colour space and the depth setting.
RenderingSurfaceParams WantedMainSurfaceParams();
