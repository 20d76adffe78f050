#pragma once

#include <semaphore.h>

// A counting semaphore created with count 0. Create before use; Destroy empties it.
class PlatformSemaphore {
public:
    void Create();
    void Destroy();
    // Waits without time limit for a Signal.
    void WaitForSignal();
    void Signal();
    // Destroys and creates a fresh one with count 0.
    void Reset();
    bool IsCreated() const { return m_Created; }

private:
    sem_t m_Semaphore{};
    bool m_Created = false;
};

// Owns one PlatformSemaphore for its lifetime.
class Semaphore {
public:
    Semaphore() { m_Semaphore.Create(); }
    ~Semaphore() { m_Semaphore.Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void WaitForSignal() { m_Semaphore.WaitForSignal(); }
    void Signal() { m_Semaphore.Signal(); }
    void Reset() { m_Semaphore.Reset(); }

private:
    PlatformSemaphore m_Semaphore;
};
