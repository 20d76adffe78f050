#pragma once

#include "Runtime/Player/InputEvent.h"
#include "Runtime/Utilities/LabelAllocator.h"

#include <cstddef>
#include <deque>

// The process-wide first-in, first-out queue of events for the immediate-mode GUI. Main thread only.
class GUIEventManager {
public:
    // Appends a copy; events of types 11 and 16 are dropped.
    void QueueEvent(const InputEvent& event);
    // Copies the front event into out and removes it; false (out untouched) when empty.
    bool PopEvent(InputEvent& out);
    size_t GetCount() const { return m_Events.size(); }
    // position < GetCount().
    InputEvent& GetEvent(size_t position) { return m_Events[position]; }
    // position < GetCount(); later events keep their order.
    void RemoveEvent(size_t position);
    // The newest event whose display index equals the identifier; null when none.
    InputEvent* FindLastEventWithIdentifier(int32_t identifier);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent, LabelAllocator<InputEvent, kMemInput>> m_Events;
};

// Made by the static initialisation pass; null before it.
GUIEventManager* GetGUIEventManager();
