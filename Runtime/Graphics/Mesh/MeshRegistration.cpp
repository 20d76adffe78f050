// What the graphics library installs at start-up beyond the textures: the mesh class.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {BuiltClassOf<Mesh>()};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    return true;
}();

} // namespace

// The texture folder's registration is linked along with this file.
extern "C" const int VesprinTextureRegistration;
extern "C" const int* const VesprinGraphicsUsesTextureRegistration = &VesprinTextureRegistration;
// So is the sprites folder's.
extern "C" const int VesprinSpritesRegistration;
extern "C" const int* const VesprinGraphicsUsesSpritesRegistration = &VesprinSpritesRegistration;

VESPRIN_LAYER_REGISTRATION(Runtime_Graphics);
