#include "Runtime/SceneManager/LoadingHooks.h"

namespace {
LoadingHooks gHooks{};
}

void SetLoadingHooks(const LoadingHooks& hooks) {
    gHooks = hooks;
}

const LoadingHooks& GetLoadingHooks() {
    return gHooks;
}
