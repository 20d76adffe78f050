#include "Runtime/Player/GUIEventManager.h"

#include "Runtime/Utilities/StaticInitialize.h"

namespace {
RegisteredStaticObject<GUIEventManager> gManager(kMemInput, 16, "GUIEventManager", nullptr, kCreateInInitPass);
} // namespace

GUIEventManager* GetGUIEventManager() {
    return gManager.Get();
}

void GUIEventManager::QueueEvent(const InputEvent& event) {
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kLayout) {
        return;
    }
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out) {
    if (m_Events.empty()) {
        return false;
    }
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEvent(size_t position) {
    m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(position));
}

InputEvent* GUIEventManager::FindLastEventWithIdentifier(int32_t identifier) {
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it) {
        if (it->displayIndex == identifier) {
            return &*it;
        }
    }
    return nullptr;
}
