#include "Runtime/Graphics/AsyncUploadManager.h"

#include <atomic>

namespace {
// Read on the loading thread, written at start-up and shutdown.
std::atomic<AsyncUploadManager*> gManager{nullptr};
} // namespace

AsyncUploadManager* GetAsyncUploadManager() {
    return gManager.load(std::memory_order_acquire);
}

void SetAsyncUploadManager(AsyncUploadManager* manager) {
    gManager.store(manager, std::memory_order_release);
}
