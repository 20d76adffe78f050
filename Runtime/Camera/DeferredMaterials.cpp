#include "Runtime/Camera/DeferredMaterials.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

PPtr<Direv::Material> gLegacyMaterial;
int32_t gCombineDepthNormals = 0;

void CleanupCallback(void*) {
    CleanupDeferredMaterials();
}

const StaticInitCallbackRegistrar gCleanup(nullptr, &CleanupCallback);

} // namespace

Direv::Material* PrepareLegacyDeferredMaterial() {
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr) {
        return nullptr;
    }
    const BuiltinShaderSettings& shaderSettings = settings->m_LegacyDeferred;
    Shader* shader = PPtr<Shader>(shaderSettings.m_Shader.GetInstanceID()).Dereference();
    if (shader == nullptr) {
        return nullptr;
    }
    shaderSettings.PrepareMaterial(gLegacyMaterial, 2);
    // A shader refused by the settings leaves the slot as it was: an older material must not draw then.
    Direv::Material* material = gLegacyMaterial.Dereference();
    return material != nullptr && material->GetShader() == shader ? material : nullptr;
}

Direv::Material* GetLegacyDeferredMaterial() {
    return gLegacyMaterial.Dereference();
}

Direv::Material* GetCombineDepthNormalsMaterial() {
    if (auto* material = gCombineDepthNormals != 0
                             ? dynamic_cast<Direv::Material*>(FindObjectByInstanceID(gCombineDepthNormals))
                             : nullptr) {
        return material;
    }
    Shader* shader = FindEngineShader("Hidden/Internal-CombineDepthNormals", "Internal-CombineDepthNormals.shader");
    if (shader == nullptr) {
        return nullptr;
    }
    Direv::Material* material = Direv::Material::CreateForShader(shader, 61);
    gCombineDepthNormals = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void CleanupDeferredMaterials() {
    DeferredShading::CleanupMaterials();
    if (Direv::Material* material = gLegacyMaterial.Dereference()) {
        DestroySingleObject(material);
    }
    gLegacyMaterial = PPtr<Direv::Material>();
    if (Object* material = gCombineDepthNormals != 0 ? FindObjectByInstanceID(gCombineDepthNormals) : nullptr) {
        DestroySingleObject(material);
    }
    gCombineDepthNormals = 0;
}
