#include "Platform/Shell/ShellRunLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

PlatformAssertionHandler g_AssertionHandler = nullptr;

} // namespace

void ShellRunLoop::SetClock(Clock clock) {
    m_Clock = clock;
}

double ShellRunLoop::Now() const {
    return m_Clock != nullptr ? m_Clock() : MonotonicSeconds();
}

void ShellRunLoop::PerformAfterDelay(Work work, double delaySeconds) {
    m_Delayed.push_back({Now() + delaySeconds, m_NextOrder++, std::move(work)});
}

void ShellRunLoop::PostToMainQueue(Work work) {
    m_Posted.push_back(std::move(work));
}

size_t ShellRunLoop::RunOnce() {
    // Taken out first: what runs may add more, for the next turn.
    std::vector<Work> posted;
    posted.swap(m_Posted);
    double now = Now();
    std::vector<Delayed> due;
    auto split = std::stable_partition(m_Delayed.begin(), m_Delayed.end(),
                                       [now](const Delayed& item) { return item.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(m_Delayed.end()));
    m_Delayed.erase(split, m_Delayed.end());
    std::stable_sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    for (Work& work : posted) {
        work();
    }
    for (Delayed& item : due) {
        item.work();
    }
    return posted.size() + due.size();
}

void ShellRunLoop::AcceptInputBeforeDate() {
    if (m_Input) {
        m_Input();
    }
}

void ShellRunLoop::Reset() {
    m_Posted.clear();
    m_Delayed.clear();
    m_Input = nullptr;
    m_Clock = nullptr;
}

ShellRunLoop& GetMainRunLoop() {
    static ShellRunLoop loop;
    return loop;
}

bool ShellDisplayLink::Tick() {
    if (m_Paused || !m_Added || !m_Action) {
        return false;
    }
    m_Action();
    return true;
}

double ShellDisplayLink::SecondsUntilDue(double now) const {
    if (m_LastTick < 0) {
        return 0;
    }
    double due = m_LastTick + double(m_Interval) / kRefreshRate;
    return due > now ? due - now : 0;
}

bool ShellDisplayLink::Poll(double now) {
    if (SecondsUntilDue(now) > 0) {
        return false;
    }
    m_LastTick = now;
    return Tick();
}

void PlatformAssertionFailure(const char* description) {
    if (g_AssertionHandler != nullptr) {
        g_AssertionHandler(description);
        return;
    }
    std::fprintf(stderr, "*** Assertion failure: %s\n", description);
    std::fflush(stderr);
    std::abort();
}

void SetPlatformAssertionHandler(PlatformAssertionHandler handler) {
    g_AssertionHandler = handler;
}
