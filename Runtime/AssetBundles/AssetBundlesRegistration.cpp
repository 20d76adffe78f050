// What the asset-bundle layer installs at start-up: its built classes.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<AssetBundle>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_AssetBundles);
