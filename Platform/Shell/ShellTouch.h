#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ShellView;

struct ShellPoint {
    float x = 0, y = 0;
};

// One platform touch, followed from its first event to its end. Positions are in the points of its
// view, origin at the top left. The store of the game view keeps it by identity.
struct ShellTouch {
    ShellView* view = nullptr; // not owned
    int32_t phase = 0;         // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    double timestamp = 0;      // seconds
    ShellPoint location, previousLocation;
    int32_t tapCount = 1;
    int32_t type = 0; // 0 direct, 1 indirect, 2 stylus
    float majorRadius = 0, majorRadiusTolerance = 0;
    float force = 1, maximumPossibleForce = 1;
    float altitudeAngle = 0, azimuthAngle = 0;
    // The locations measured in another view of the same window.
    ShellPoint LocationInView(const ShellView* other) const;
    ShellPoint PreviousLocationInView(const ShellView* other) const;
};
using ShellTouchRef = std::shared_ptr<ShellTouch>;
using ShellTouchSet = std::vector<ShellTouchRef>;

// The touches of one event: those that changed, and all the event's touches.
struct ShellTouchEvent {
    int32_t phase = 0; // the phase of the changed touches
    ShellTouchSet changed;
    ShellTouchSet all;
};

// Makes touches from SDL's events: mouse button down, motion with a button held and button up make one
// touch (began, moved, ended) with SDL's click count as its tap count; SDL's finger events make one touch
// per finger. Timestamps are the events' times in seconds; positions are window points (fingers scaled
// from SDL's 0-1 range by the window size). Main thread.
class ShellTouchTranslator {
public:
    // The view the touches land on (not owned) and the window's size in points.
    void SetTarget(ShellView* view, float windowWidth, float windowHeight);
    // Translates one SDL_Event; false when it is not a touch event. `out` gets the touch event.
    bool Translate(const void* sdlEvent, ShellTouchEvent& out);
    // Drops every active touch.
    void Reset() { m_Active.clear(); }

private:
    struct Active {
        int64_t key; // -1 the mouse, else the finger
        ShellTouchRef touch;
    };
    ShellTouchEvent Update(int64_t key, int32_t phase, float x, float y, double time, int32_t taps);
    ShellView* m_View = nullptr;
    float m_Width = 0, m_Height = 0;
    std::vector<Active> m_Active;
};
