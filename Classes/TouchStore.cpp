// The touch store. Events between frames merge into their touch's slot: the first event of a frame resets
// the slot's movement, later ones add to it, and an end that arrives in the frame its touch began is held
// back one frame, so scripts see every touch began in one frame and ended in a later one. The frame step
// turns what did not move into stationary touches, copies the slots into the snapshot and frees the ended.
#include "Classes/TouchStore.h"

#include "Classes/DeviceInformation.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevView.h"
#include "Classes/MouseEmulation.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/Shell/ShellViewController.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <vector>

namespace {

struct TouchSlot {
    DirevTouch record;
    ShellTouchRef touch;
    uint32_t frame = 0;
    float timestamp = 0;
    int32_t pendingPhase = 0;
};

struct TouchStore {
    TouchSlot slots[kMaxTouches];
    int32_t usedCount = 0;
    uint32_t inputFrame = 0;
    TouchSlot snapshot[kMaxTouches];
    uint32_t snapshotCount = 0;
    std::vector<ShellView*> ignoredViews;
    std::vector<ShellView*> direvCoordinateViews;
};
TouchStore g_Store;

bool IsEnd(int32_t phase) {
    return phase == 3 || phase == 4;
}

bool Contains(const std::vector<ShellView*>& views, const ShellView* view) {
    return std::find(views.begin(), views.end(), view) != views.end();
}

bool ForceTouchAvailable() {
    // The platform reports no force-touch capability here.
    return false;
}

bool PreciseStylusAvailable() {
    static const bool available = [] {
        const int32_t generation = DirevDeviceGeneration();
        return systemAtLeast91 && (generation == 27 || generation == 30);
    }();
    return available;
}

void ResetSlot(TouchSlot& slot, int32_t phase) {
    DirevTouch& r = slot.record;
    r.deltaPosition[0] = r.deltaPosition[1] = 0;
    r.deltaTime = 0;
    r.tapCount = 0;
    r.phase = phase;
    slot.pendingPhase = 0;
    r.pressure = r.maximumPossiblePressure = 1.0f;
    r.altitudeAngle = r.azimuthAngle = 0;
}

void Convert(const ShellPoint& point, const ShellView* view, float out[2]) {
    const ScreenManager* screen = GetScreenManagerOrNull();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const float viewWidth = view != nullptr ? view->Frame().width : 1.0f;
    const float viewHeight = view != nullptr ? view->Frame().height : 1.0f;
    out[0] = width * (point.x / viewWidth);
    out[1] = height * (1.0f - point.y / viewHeight);
}

TouchSlot* FindSlot(const ShellTouchRef& touch, uint32_t frame) {
    for (int32_t i = 0; i < g_Store.usedCount; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        if (slot.touch == touch && !IsEnd(slot.pendingPhase) && (slot.frame < frame || !IsEnd(slot.record.phase))) {
            return &slot;
        }
    }
    for (int32_t i = 0; i < kMaxTouches; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        if (slot.touch == nullptr) {
            slot.touch = touch;
            g_Store.usedCount = std::max(g_Store.usedCount, i + 1);
            return &slot;
        }
    }
    return nullptr;
}

void ProcessTouch(const ShellTouchRef& touch) {
    const uint32_t frame = g_Store.inputFrame;
    if (Contains(g_Store.ignoredViews, touch->view)) {
        return;
    }
    TouchSlot* found = FindSlot(touch, frame);
    if (found == nullptr) {
        ReportError("Out of free touches!");
        return;
    }
    TouchSlot& slot = *found;
    DirevTouch& r = slot.record;
    const int32_t phase = touch->phase;
    if (phase == 0) {
        slot.timestamp = float(touch->timestamp);
        ResetSlot(slot, phase);
    } else if (slot.frame < frame) {
        ResetSlot(slot, phase);
    } else if (phase == 1) {
        if (r.phase == 2) {
            r.phase = 1;
        }
    } else if (IsEnd(phase)) {
        if (r.phase == 0) {
            slot.pendingPhase = phase;
        } else {
            r.phase = phase;
        }
    }

    DirevAppController* controller = GetAppController();
    const ShellView* gameView = controller != nullptr ? controller->GetDirevView() : nullptr;
    const ShellView* reference =
        Contains(g_Store.direvCoordinateViews, touch->view) && gameView != nullptr ? gameView : touch->view;
    if (systemAtLeast90) {
        r.type = touch->type;
    }
    const ShellPoint location = touch->LocationInView(reference);
    const ShellPoint previous = touch->PreviousLocationInView(reference);
    if (stylusTouchEnabled && PreciseStylusAvailable() && r.type == 2) {
        r.azimuthAngle = touch->azimuthAngle;
        r.altitudeAngle = touch->altitudeAngle;
    }
    float position[2], before[2];
    Convert(location, reference, position);
    Convert(previous, reference, before);
    r.position[0] = position[0];
    r.position[1] = position[1];
    r.rawPosition[0] = location.x;
    r.rawPosition[1] = location.y;
    r.deltaPosition[0] += position[0] - before[0];
    r.deltaPosition[1] += position[1] - before[1];
    if (systemAtLeast80) {
        r.radius = touch->majorRadius;
        r.radiusVariance = touch->majorRadiusTolerance;
    }
    r.tapCount = touch->tapCount;
    const float timestamp = float(touch->timestamp);
    r.deltaTime += std::max(0.0f, timestamp - slot.timestamp);
    slot.timestamp = timestamp;
    slot.frame = frame;
    if (r.type == 2 || ForceTouchAvailable()) {
        r.pressure = touch->force;
        r.maximumPossiblePressure = touch->maximumPossibleForce;
    }
    r.deltaTime = std::max(0.0f, r.deltaTime);
    slot.timestamp = std::max(0.0f, slot.timestamp);
}

} // namespace

void DirevProcessTouches(const ShellTouchSet& changed, const ShellTouchSet& all) {
    for (const ShellTouchRef& touch : changed) {
        ProcessTouch(touch);
    }
    for (int32_t i = 0; i < g_Store.usedCount; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        if (slot.touch != nullptr && !IsEnd(slot.record.phase) && !IsEnd(slot.pendingPhase) &&
            std::find(all.begin(), all.end(), slot.touch) == all.end()) {
            slot.record.phase = 4;
            ReportError("Stale touch detected!");
        }
    }
}

void DirevAdvanceTouchFrame() {
    const uint32_t frame = g_Store.inputFrame;
    for (int32_t i = 0; i < g_Store.usedCount; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        if (slot.frame < frame && slot.touch != nullptr && !IsEnd(slot.record.phase) && IsEnd(slot.pendingPhase)) {
            slot.record.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0;
            slot.frame = frame;
        }
    }
    for (int32_t i = 0; i < g_Store.usedCount; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        if (slot.frame < frame && slot.touch != nullptr && !IsEnd(slot.record.phase)) {
            slot.record.phase = 2;
            slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0;
            slot.frame = frame;
        }
    }
    g_Store.snapshotCount = 0;
    for (int32_t i = 0; i < g_Store.usedCount; ++i) {
        if (g_Store.slots[i].touch != nullptr) {
            g_Store.snapshot[g_Store.snapshotCount++] = g_Store.slots[i];
        }
    }
    for (uint32_t i = g_Store.snapshotCount; i < uint32_t(kMaxTouches); ++i) {
        g_Store.snapshot[i].touch.reset();
    }
    g_Store.inputFrame = frame + 1;
    for (int32_t i = 0; i < g_Store.usedCount; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        if (slot.touch != nullptr && IsEnd(slot.record.phase)) {
            slot.touch.reset();
        }
    }
    while (g_Store.usedCount > 0 && g_Store.slots[g_Store.usedCount - 1].touch == nullptr) {
        --g_Store.usedCount;
    }
    DirevEmulateMouseFromTouches(0);
}

void DirevResetTouches() {
    g_Store.usedCount = 0;
    g_Store.snapshotCount = 0;
    for (int32_t i = 0; i < kMaxTouches; ++i) {
        TouchSlot& slot = g_Store.slots[i];
        slot.record.fingerId = i;
        slot.touch.reset();
        slot.frame = 0;
        slot.record.phase = 4;
        slot.pendingPhase = 0;
        g_Store.snapshot[i].touch.reset();
    }
}

void DirevStartTouchInput() {
    g_Store.inputFrame = 1;
    DirevResetTouches();
    // The accelerometer queue belongs to the sensors, which do not exist yet.
}

void DirevShutdownInput() {
    DirevResetTouches();
    if (IsGeneratingDeviceOrientationNotifications()) {
        EndGeneratingDeviceOrientationNotifications();
    }
}

uint32_t DirevGetTouchCount() {
    return g_Store.snapshotCount;
}

bool DirevGetTouch(uint32_t index, DirevTouch* out) {
    if (index >= g_Store.snapshotCount) {
        return false;
    }
    *out = g_Store.snapshot[index].record;
    return true;
}

uint32_t DirevGetActiveTouchCount() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < g_Store.snapshotCount; ++i) {
        const TouchSlot& slot = g_Store.snapshot[i];
        if (slot.touch != nullptr && !IsEnd(slot.record.phase) && slot.record.type != 1) {
            ++count;
        }
    }
    return count;
}

void DirevSetViewTouchProcessing(ShellView* view, int32_t mode) {
    DirevDropViewTouchProcessing(view);
    if (mode == 0) {
        g_Store.ignoredViews.push_back(view);
    } else if (mode == 1) {
        g_Store.direvCoordinateViews.push_back(view);
    }
}

void DirevDropViewTouchProcessing(ShellView* view) {
    for (std::vector<ShellView*>* views : {&g_Store.ignoredViews, &g_Store.direvCoordinateViews}) {
        views->erase(std::remove(views->begin(), views->end(), view), views->end());
    }
}

uint32_t DirevGetInputFrame() {
    return g_Store.inputFrame;
}
