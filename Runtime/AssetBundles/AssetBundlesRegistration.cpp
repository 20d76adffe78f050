// What the asset-bundle layer installs at start-up: its built classes, and its members of the loading
// hooks (scenes streamed from bundles, the bundle dependencies of preload lists).
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<AssetBundle>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    LoadingHooks hooks = GetLoadingHooks();
    hooks.streamedScenePath = &AssetBundleStreamedScenePath;
    hooks.collectBundlePreloadObjects = &CollectAssetBundlePreloadObjects;
    SetLoadingHooks(hooks);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_AssetBundles);
