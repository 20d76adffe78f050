#include "Runtime/Managers/DelayedCallManager.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"

#include <algorithm>

DelayedCallManager& GetDelayedCallManager() {
    return *static_cast<DelayedCallManager*>(GetManagerFromTable(kDelayedCallManager));
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CleanupBeforeDestroy() {
    ClearAll();
    GlobalGameManager::CleanupBeforeDestroy();
}

void DelayedCallManager::CallDelayed(Callback callback, int32_t objectID, void* userData, CleanupFunction cleanup,
                                     int32_t mode, float delay, float repeatRate) {
    const TimeManager& time = GetTimeManager();
    double base;
    if ((mode & kRunFixedStep) != 0) {
        base = time.GetFixedClock().currentTime;
        if ((mode & kRunUpdatePass) != 0) {
            base = std::min(base, time.GetDynamicClock().currentTime);
        }
    } else if ((mode & kRunUpdatePass) != 0) {
        base = time.GetDynamicClock().currentTime;
    } else {
        base = time.GetActiveClock().currentTime;
    }
    Record record;
    record.time = base + static_cast<double>(delay);
    record.earliestFrame = (mode & kNotBeforeNextFrame) != 0 ? time.GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.objectID = objectID;
    record.mode = mode;
    record.passStamp = m_PassCounter;
    m_Calls.emplace(record.time, record);
}

void DelayedCallManager::Remove(Container::iterator it) {
    // A running pass must not be left pointing at a freed record.
    if (it == m_Next) {
        ++m_Next;
    }
    m_Calls.erase(it);
}

template <typename Matches>
void DelayedCallManager::CancelWhere(Matches matches) {
    for (auto it = m_Calls.begin(); it != m_Calls.end();) {
        const Record& record = it->second;
        if (!matches(record)) {
            ++it;
            continue;
        }
        CleanupFunction cleanup = record.cleanup;
        void* userData = record.userData;
        auto next = std::next(it);
        Remove(it);
        it = next;
        // The cleanup may schedule or cancel calls itself; the walk goes on from a position that is
        // still valid because only the removed record was freed.
        if (cleanup != nullptr) {
            cleanup(userData);
        }
    }
}

void DelayedCallManager::CancelCallDelayed(int32_t objectID, Callback callback, MatchFunction match, void* matchData) {
    CancelWhere([&](const Record& record) {
        return record.objectID == objectID && record.callback == callback &&
               (match == nullptr || match(record.userData, matchData));
    });
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectID, Callback a, Callback b) {
    CancelWhere([&](const Record& record) {
        return record.objectID == objectID && (record.callback == a || record.callback == b);
    });
}

bool DelayedCallManager::HasDelayedCall(int32_t objectID, Callback callback, MatchFunction match,
                                        void* matchData) const {
    for (const auto& [time, record] : m_Calls) {
        if (record.objectID == objectID && record.callback == callback &&
            (match == nullptr || (match(record.userData, matchData) & 1) != 0)) {
            return true;
        }
    }
    return false;
}

void DelayedCallManager::Update(int32_t modeMask) {
    const TimeManager& time = GetTimeManager();
    const double now = time.GetActiveClock().currentTime;
    const int32_t frame = time.GetFrameCount();
    ++m_PassCounter;
    if (m_Calls.empty()) {
        return;
    }
    auto it = m_Calls.begin();
    while (it != m_Calls.end() && it->first <= now) {
        m_Next = std::next(it);
        Record& record = it->second;
        const bool runs =
            (record.mode & modeMask) != 0 && record.passStamp != m_PassCounter && record.earliestFrame <= frame;
        if (runs) {
            Object* object = FindObjectByInstanceID(record.objectID);
            if (object != nullptr && record.repeat) {
                Record copy = record;
                copy.time += static_cast<double>(copy.repeatRate);
                if ((copy.mode & kNotBeforeNextFrame) != 0) {
                    copy.earliestFrame = time.GetFrameCount() + 1;
                }
                // A copy that lands after the next position and is still due runs again in this pass.
                m_Calls.emplace(copy.time, copy);
                Remove(it);
                copy.callback(object, copy.userData);
            } else if (object != nullptr) {
                Record done = record;
                Remove(it);
                done.callback(object, done.userData);
                if (done.cleanup != nullptr) {
                    done.cleanup(done.userData);
                }
            } else {
                Record gone = record;
                Remove(it);
                if (gone.cleanup != nullptr) {
                    gone.cleanup(gone.userData);
                }
            }
        }
        it = m_Next;
    }
    m_Next = m_Calls.end();
}

void DelayedCallManager::ClearAll() {
    // Callbacks run here must find a consistent set: the records go only after the walk.
    Container calls;
    calls.swap(m_Calls);
    m_Next = m_Calls.end();
    for (auto& [time, record] : calls) {
        if ((record.mode & kRunOnClear) != 0) {
            if (Object* object = FindObjectByInstanceID(record.objectID)) {
                record.callback(object, record.userData);
            }
        }
        if (record.cleanup != nullptr) {
            record.cleanup(record.userData);
        }
    }
}
