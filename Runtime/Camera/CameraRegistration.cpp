// What the camera layer installs at start-up: its built classes.
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<GraphicsSettings>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Camera);
