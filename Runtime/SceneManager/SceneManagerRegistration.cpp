// What the loading layer installs at start-up: its built classes.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<PreloadData>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_SceneManager);
