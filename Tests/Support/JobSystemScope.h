#pragma once

#include "Runtime/Jobs/JobQueue.h"

#include <cstdint>

namespace TestSupport {

// Starts the main job pool for a test when none runs (processorCount 1: no workers, jobs run in the
// waits), and stops it again when it started it.
class JobSystemScope {
public:
    explicit JobSystemScope(uint32_t processorCount = 1) {
        if (GetJobQueue() == nullptr) {
            StartJobSystem(processorCount);
            m_Started = true;
        }
    }
    ~JobSystemScope() {
        if (m_Started) {
            StopJobSystem();
        }
    }
    JobSystemScope(const JobSystemScope&) = delete;
    JobSystemScope& operator=(const JobSystemScope&) = delete;

private:
    bool m_Started = false;
};

} // namespace TestSupport
