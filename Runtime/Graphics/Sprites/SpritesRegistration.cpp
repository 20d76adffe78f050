// What the sprites install at start-up: the sprite class, and the hook that marks every sprite's
// coordinates stale once the textures were reloaded.
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace {

constexpr BuiltClass kClasses[] = {BuiltClassOf<Sprite>()};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    TextureReloadHooks hooks = GetTextureReloadHooks();
    hooks.markAllSpritesDirty = &Sprite::InvalidateAllUVs;
    SetTextureReloadHooks(hooks);
    return true;
}();

} // namespace

extern "C" const int VesprinSpritesRegistration = 0;
