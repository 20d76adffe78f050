#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"

#include <cstdint>
#include <map>

// Runs callbacks that are due at a game time, on behalf of an object; a call whose object is gone is
// dropped (its cleanup still runs). Each call's mode says in which of the frame's passes it may run.
// Main thread only.
class DelayedCallManager : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kDelayedCallManagerClassID;
    static constexpr const char* kClassName = "DelayedCallManager";

    enum : int32_t {
        kRunFixedStep = 0x1,
        kRunUpdatePass = 0x2,
        kRunFrameStart = 0x4,
        kNotBeforeNextFrame = 0x8,
        kRunAfterSceneLoad = 0x10,
        kRunEndOfFrame = 0x20,
        kRunOnClear = 0x40,
    };

    using Callback = void (*)(Object* object, void* userData);
    using CleanupFunction = void (*)(void* userData);
    // Only the lowest bit of the answer counts.
    using MatchFunction = bool (*)(void* userData, void* matchData);

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~DelayedCallManager() override;

    int32_t GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;

    // delay and repeatRate in seconds; a repeat rate of 0 runs once. Nothing is validated here.
    void CallDelayed(Callback callback, int32_t objectID, void* userData, CleanupFunction cleanup, int32_t mode,
                     float delay, float repeatRate);
    // Every call of the object with the callback (and, when given, for which match returns true).
    void CancelCallDelayed(int32_t objectID, Callback callback, MatchFunction match, void* matchData);
    void CancelCallDelayedEither(int32_t objectID, Callback a, Callback b);
    bool HasDelayedCall(int32_t objectID, Callback callback, MatchFunction match, void* matchData) const;
    // One pass: runs every due call whose mode shares a bit with the mask.
    virtual void Update(int32_t modeMask);
    // Runs the clear-time callbacks and every cleanup, then forgets all calls.
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct Record {
        double time;
        int32_t earliestFrame; // -1 = no frame condition
        float repeatRate;
        bool repeat;
        void* userData;
        Callback callback;
        CleanupFunction cleanup;
        int32_t objectID;
        int32_t mode;
        uint32_t passStamp;
    };
    // Ordered by fire time; an insert goes after equal times, and positions stay valid.
    using Container = std::multimap<double, Record>;

    void Remove(Container::iterator it);
    template <typename Matches>
    void CancelWhere(Matches matches);

    Container m_Calls;
    Container::iterator m_Next = m_Calls.end();
    uint32_t m_PassCounter = 0;
};

// The manager of table slot 8.
DelayedCallManager& GetDelayedCallManager();
