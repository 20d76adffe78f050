#include "Platform/GameKit/GameKit.h"

#include <atomic>
#include <cstring>

namespace GameKit {

namespace {
std::atomic<GameKitFramework*> gInstalled{nullptr};
constexpr const char* kBundlePath = "/System/Library/Frameworks/GameKit.framework";
} // namespace

GameKitFramework* LoadGameKitBundle(const char* path) {
    if (path == nullptr || std::strcmp(path, kBundlePath) != 0) {
        return nullptr;
    }
    return gInstalled.load(std::memory_order_acquire);
}

void InstallGameKitFramework(GameKitFramework* framework) {
    gInstalled.store(framework, std::memory_order_release);
}

} // namespace GameKit
