#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The main thread's run loop of the application object: work performed after a delay, blocks posted
// to the main queue, and the input source that `AcceptInputBeforeDate` drains. One turn runs what is
// due; work added during a turn waits for the next one, so a delay of 0 means "on the next turn".
// Main thread only.
class ShellRunLoop {
public:
    using Work = std::function<void()>;

    // Seconds from the run loop's clock; the default is the monotonic clock.
    using Clock = double (*)();
    void SetClock(Clock clock);
    double Now() const;

    void PerformAfterDelay(Work work, double delaySeconds);
    void PostToMainQueue(Work work);
    // Runs every block posted before this turn, then every performance whose time has come, in the
    // order they were added. Answers how many ran.
    size_t RunOnce();
    bool HasPendingWork() const { return !m_Posted.empty() || !m_Delayed.empty(); }

    // Handles the input that is already waiting, once, without waiting for more.
    void SetInputSource(Work pump) { m_Input = std::move(pump); }
    void AcceptInputBeforeDate();

    // Drops every queued piece of work and the input source (tests; a new application).
    void Reset();

private:
    struct Delayed {
        double due;
        uint64_t order;
        Work work;
    };
    std::vector<Work> m_Posted;
    std::vector<Delayed> m_Delayed;
    Work m_Input;
    Clock m_Clock = nullptr;
    uint64_t m_NextOrder = 0;
};

ShellRunLoop& GetMainRunLoop();

// The display link: calls its action once per display refresh times the frame interval. Windowed, it
// runs from the run loop on a 60 Hz monotonic clock (`Poll`); headless, the caller ticks it and each
// tick is one due refresh. A paused link calls nothing.
class ShellDisplayLink {
public:
    explicit ShellDisplayLink(std::function<void()> action) : m_Action(std::move(action)) {}

    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // At least 1.
    void SetFrameInterval(int32_t interval) { m_Interval = interval < 1 ? 1 : interval; }
    int32_t GetFrameInterval() const { return m_Interval; }
    void AddToRunLoop() { m_Added = true; }
    bool IsAddedToRunLoop() const { return m_Added; }

    // One tick: the action runs unless the link is paused or not on a run loop. Answers whether it ran.
    bool Tick();
    // Windowed form: ticks when a refresh period times the interval has passed since the last tick
    // (`now` in seconds). Answers whether it ticked.
    bool Poll(double now);
    // Seconds until the next windowed tick is due (0 when it is due now).
    double SecondsUntilDue(double now) const;

    static constexpr double kRefreshRate = 60.0;

private:
    std::function<void()> m_Action;
    int32_t m_Interval = 1;
    bool m_Paused = false;
    bool m_Added = false;
    double m_LastTick = -1.0;
};

// Programming errors of the shell: the handler gets the description. The default writes
// "*** Assertion failure: <description>" to standard error and aborts; tests install one that records
// and returns, so the caller goes on as the shell's code then does.
using PlatformAssertionHandler = void (*)(const char* description);
void PlatformAssertionFailure(const char* description);
// Null restores the default.
void SetPlatformAssertionHandler(PlatformAssertionHandler handler);
