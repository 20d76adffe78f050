#include "Platform/Shell/ShellTouch.h"

#include "Platform/Shell/ShellViews.h"

#include <SDL.h>

#include <algorithm>

namespace {

ShellPoint Relocate(const ShellView* from, const ShellView* to, ShellPoint point) {
    if (from == to || from == nullptr || to == nullptr) {
        return point;
    }
    float fromX = 0, fromY = 0, toX = 0, toY = 0;
    from->OriginInRoot(fromX, fromY);
    to->OriginInRoot(toX, toY);
    return {point.x + fromX - toX, point.y + fromY - toY};
}

} // namespace

ShellPoint ShellTouch::LocationInView(const ShellView* other) const {
    return Relocate(view, other, location);
}

ShellPoint ShellTouch::PreviousLocationInView(const ShellView* other) const {
    return Relocate(view, other, previousLocation);
}

void ShellTouchTranslator::SetTarget(ShellView* view, float windowWidth, float windowHeight) {
    m_View = view;
    m_Width = windowWidth;
    m_Height = windowHeight;
}

ShellTouchEvent ShellTouchTranslator::Update(int64_t key, int32_t phase, float x, float y, double time, int32_t taps) {
    ShellTouchEvent event;
    event.phase = phase;
    auto found =
        std::find_if(m_Active.begin(), m_Active.end(), [key](const Active& active) { return active.key == key; });
    if (phase == 0) {
        if (found != m_Active.end()) {
            m_Active.erase(found); // a begin without an end: the old touch is left to the store's stale check
        }
        auto touch = std::make_shared<ShellTouch>();
        touch->view = m_View;
        touch->location = touch->previousLocation = {x, y};
        touch->tapCount = taps;
        m_Active.push_back({key, touch});
        found = m_Active.end() - 1;
    } else if (found == m_Active.end()) {
        return event; // movement or an end of nothing that began here
    }
    ShellTouch& touch = *found->touch;
    touch.phase = phase;
    touch.timestamp = time;
    if (phase != 0) {
        touch.previousLocation = touch.location;
        touch.location = {x, y};
    }
    if (taps > 0) {
        touch.tapCount = taps;
    }
    event.changed.push_back(found->touch);
    for (const Active& active : m_Active) {
        event.all.push_back(active.touch);
    }
    if (phase == 3 || phase == 4) {
        m_Active.erase(found);
    }
    return event;
}

bool ShellTouchTranslator::Translate(const void* sdlEvent, ShellTouchEvent& out) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    const double time = event.common.timestamp / 1000.0;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches SDL also reports as mouse events come as finger events.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return false;
            }
            out = Update(-1, event.type == SDL_MOUSEBUTTONDOWN ? 0 : 3, float(event.button.x), float(event.button.y),
                         time, event.button.clicks);
            return !out.changed.empty();
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || (event.motion.state & SDL_BUTTON_LMASK) == 0) {
                return false;
            }
            out = Update(-1, 1, float(event.motion.x), float(event.motion.y), time, 0);
            return !out.changed.empty();
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int32_t phase = event.type == SDL_FINGERDOWN ? 0 : event.type == SDL_FINGERUP ? 3 : 1;
            out = Update(static_cast<int64_t>(event.tfinger.fingerId & 0x7fffffffffffffff), phase,
                         event.tfinger.x * m_Width, event.tfinger.y * m_Height, time, phase == 0 ? 1 : 0);
            return !out.changed.empty();
        }
        default:
            return false;
    }
}
