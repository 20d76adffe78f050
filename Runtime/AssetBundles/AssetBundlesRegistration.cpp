// What the asset-bundle layer installs at start-up: its built classes, its members of the loading hooks
// (scenes streamed from bundles, the bundle dependencies of preload lists) and the bundle load behind the
// download records of the file layer.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/WWW.h"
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
    SetBundleStreamOperationFactory(&CreateDownloadStreamOperation);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_AssetBundles);
