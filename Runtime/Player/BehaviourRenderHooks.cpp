#include "Runtime/Player/BehaviourRenderHooks.h"

namespace {
BehaviourRenderHooks gHooks{};
} // namespace

void SetBehaviourRenderHooks(const BehaviourRenderHooks& hooks) {
    gHooks = hooks;
}

const BehaviourRenderHooks& GetBehaviourRenderHooks() {
    return gHooks;
}
