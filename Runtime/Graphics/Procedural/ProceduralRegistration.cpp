// What the procedural layer installs at start-up: the material instancing's copy of procedural
// materials and their part of the texture reload. Neither class is registered with the object model,
// so no file can make one, and no Substance system is created here.
#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    Direv::SetProceduralMaterialCopyHook(
        [](Direv::Material& source) -> Direv::Material* { return static_cast<ProceduralMaterial&>(source).Clone(); });
    TextureReloadHooks hooks = GetTextureReloadHooks();
    hooks.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    SetTextureReloadHooks(hooks);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Procedural);
