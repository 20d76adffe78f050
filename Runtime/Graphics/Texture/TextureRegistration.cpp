// What the texture layer installs at start-up: its classes, the quality settings' texture controls and
// the device's reload of every texture.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltAbstractClassOf<Texture>(), BuiltClassOf<Texture2D>(),     BuiltClassOf<Cubemap>(),
    BuiltClassOf<Texture3D>(),       BuiltClassOf<RenderTexture>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    QualitySettingsTargets targets = GetQualitySettingsTargets();
    targets.setAnisotropicFiltering = [](int32_t mode) { Texture::SetAnisotropicFilteringMode(mode, false); };
    targets.setMasterTextureLimit = &Texture::SetMasterTextureLimit;
    SetQualitySettingsTargets(targets);
    GfxTextureHooks hooks = GetGfxTextureHooks();
    hooks.reloadAllTextures = [] { Texture::ReloadAllTextures(true, true); };
    hooks.createRenderTextureMap = &RenderTexture::CreateRenderTextureMap;
    hooks.activateBackBuffer = [] { RenderTexture::SetActive(nullptr); };
    hooks.recreateAllRenderTextures = &RenderTexture::ReleaseAll;
    hooks.defaultTextureForDimension = [](int32_t dimension) {
        return static_cast<uint32_t>(GetDefaultTextureID(dimension));
    };
    SetGfxTextureHooks(hooks);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Graphics);
