#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"

namespace RododOzavud {

void MaterialPropertyBlock::Construct() {
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, InitBlock)(this);
}

// Both release a reference of a thread-safe counted object whose last release frees plain data only, so
// they release at once on the finaliser's thread.
void MaterialPropertyBlock::Finalize() {
    FinalizeAfterRelease(this, [this] { SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, DestroyBlock)(this); });
}

void Rendering::CommandBuffer::Finalize() {
    FinalizeAfterRelease(this, [this] { SCRIPT_INTERNAL_CALL(CommandBuffer, ReleaseBuffer)(this); });
}

void RegisterGraphicsObjectClasses(ScriptImage* engine) {
    ScriptClassBuilder<TextureFormat>(engine, "RododOzavud", "TextureFormat");
    ScriptClassBuilder<RenderTextureFormat>(engine, "RododOzavud", "RenderTextureFormat");
    ScriptClassBuilder<RenderTextureReadWrite>(engine, "RododOzavud", "RenderTextureReadWrite");
    ScriptClassBuilder<Shader>(engine, "RododOzavud", "Shader").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Material>(engine, "RododOzavud", "Material");
    ScriptClassBuilder<RenderTexture>(engine, "RododOzavud", "RenderTexture").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<GUIElement>(engine, "RododOzavud", "GUIElement");
    ScriptClassBuilder<GUILayer>(engine, "RododOzavud", "GUILayer").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<MaterialPropertyBlock>(engine, "RododOzavud", "MaterialPropertyBlock")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(MaterialPropertyBlock, m_Ptr), ScriptFieldFlags::kPrivate)
        .Method<&MaterialPropertyBlock::Construct>(".ctor");
    ScriptClassBuilder<Rendering::CommandBuffer>(engine, "RododOzavud.Rendering", "CommandBuffer")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(Rendering::CommandBuffer, m_Ptr), ScriptFieldFlags::kPrivate);
}

} // namespace RododOzavud
