// What the loading layer installs at start-up: its built classes.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<PreloadData>(),
    BuiltClassOf<ResourceManager>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    return true;
}();

const StaticInitCallbackRegistrar gSceneManagerRegistrar([](void*) { GetRuntimeSceneManager(); },
                                                         [](void*) { DestroyRuntimeSceneManager(); });

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_SceneManager);
