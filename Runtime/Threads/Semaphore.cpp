#include "Runtime/Threads/Semaphore.h"

#include <cerrno>

void PlatformSemaphore::Create() {
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void PlatformSemaphore::Destroy() {
    if (m_Created) {
        sem_destroy(&m_Semaphore);
        m_Created = false;
    }
}

void PlatformSemaphore::WaitForSignal() {
    if (!m_Created) {
        return;
    }
    // A signal handler interrupts the wait without a Signal having arrived.
    while (sem_wait(&m_Semaphore) == -1 && errno == EINTR) {
    }
}

void PlatformSemaphore::Signal() {
    if (m_Created) {
        sem_post(&m_Semaphore);
    }
}

void PlatformSemaphore::Reset() {
    Destroy();
    Create();
}
