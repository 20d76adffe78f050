#include "Runtime/ScriptingApi/ScriptSide/RendererClasses.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud {

void Mesh::Construct() {
    SCRIPT_INTERNAL_CALL(Mesh, Internal_Create)(this);
}

void CullingGroup::Dispose() {
    SCRIPT_INTERNAL_CALL(CullingGroup, Dispose)(this);
}

void CullingGroup::Finalize() {
    FinalizeAfterRelease(this, [this] {
        if (m_NativeHandle != nullptr) {
            SCRIPT_INTERNAL_CALL(CullingGroup, FinalizerFailure)(this);
        }
    });
}

void RegisterRendererClasses(ScriptImage* engine) {
    ScriptClassBuilder<SkinQuality>(engine, "RododOzavud", "SkinQuality")
        .EnumValue("Auto", kSkinQualityAuto)
        .EnumValue("Bone1", kSkinQualityBone1)
        .EnumValue("Bone2", kSkinQualityBone2)
        .EnumValue("Bone4", kSkinQualityBone4);
    ScriptClassBuilder<SpriteMeshType>(engine, "RododOzavud", "SpriteMeshType")
        .EnumValue("FullRect", kSpriteMeshFullRect)
        .EnumValue("Tight", kSpriteMeshTight);
    ScriptClassBuilder<Renderer>(engine, "RododOzavud", "Renderer");
    ScriptClassBuilder<MeshRenderer>(engine, "RododOzavud", "MeshRenderer").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<SkinnedMeshRenderer>(engine, "RododOzavud", "SkinnedMeshRenderer")
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<SpriteRenderer>(engine, "RododOzavud", "SpriteRenderer").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<MeshFilter>(engine, "RododOzavud", "MeshFilter").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Mesh>(engine, "RododOzavud", "Mesh")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Mesh::Construct>(".ctor");
    ScriptClassBuilder<Sprite>(engine, "RododOzavud", "Sprite").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<CullingGroup>(engine, "RododOzavud", "CullingGroup")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_NativeHandle", SCRIPT_FIELD(CullingGroup, m_NativeHandle), ScriptFieldFlags::kPrivate)
        .Method<&CullingGroup::Dispose>("Dispose");
    ScriptClassBuilder<Sprites::DataUtility>(engine, "RododOzavud.Sprites", "DataUtility")
        .Flags(ScriptClassFlags::kAbstract | ScriptClassFlags::kSealed);
}

} // namespace RododOzavud
