#include "Runtime/ScriptingApi/Bindings/RendererBindings.h"

#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererBounds.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/ScriptingApi/Bindings/RendererBindingsInternal.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace {

using ScriptMaterial = RododOzavud::Material;
using ScriptMesh = RododOzavud::Mesh;
using ScriptTransform = RododOzavud::Transform;

template <class T>
T* Dereferenced(int32_t instanceID) {
    return PPtr<T>(instanceID).Dereference();
}

// The sheet a script property block owns; null for a null block or one whose sheet is gone.
ShaderPropertySheet* SheetOf(RododOzavud::MaterialPropertyBlock* block) {
    return block != nullptr ? static_cast<ShaderPropertySheet*>(block->m_Ptr) : nullptr;
}

} // namespace

namespace RendererBindings {

ScriptBool get_enabled(RododOzavud::Renderer* self) {
    return ToScriptBool(ScriptingObjectToNative<::Renderer>(self)->GetEnabled());
}

void set_enabled(RododOzavud::Renderer* self, ScriptBool value) {
    ScriptingObjectToNative<::Renderer>(self)->SetEnabled(value != 0);
}

ScriptMaterial* get_material(RododOzavud::Renderer* self) {
    ::Renderer* renderer = ScriptingObjectToNative<::Renderer>(self);
    return ScriptingWrapperOf<ScriptMaterial>(renderer->AcquireMaterialInstance(0, true));
}

System::ArrayOf<ScriptMaterial*>* get_materials(RododOzavud::Renderer* self) {
    ::Renderer* renderer = ScriptingObjectToNative<::Renderer>(self);
    const int32_t count = renderer->GetMaterialCount();
    auto* materials = System::ArrayOf<ScriptMaterial*>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        ScriptingArraySetElement(materials, size_t(i),
                                 ScriptingWrapperOf<ScriptMaterial>(renderer->AcquireMaterialInstance(i, true)));
    }
    return materials;
}

ScriptMaterial* get_sharedMaterial(RododOzavud::Renderer* self) {
    return ScriptingWrapperOf<ScriptMaterial>(ScriptingObjectToNative<::Renderer>(self)->GetMaterial(0));
}

void set_material(RododOzavud::Renderer* self, ScriptMaterial* value) {
    ScriptingObjectToNative<::Renderer>(self)->SetSharedMaterial(ScriptingWrapperInstanceID(value));
}

void set_sharedMaterial(RododOzavud::Renderer* self, ScriptMaterial* value) {
    set_material(self, value);
}

void INTERNAL_get_bounds(RododOzavud::Renderer* self, RododOzavud::Bounds& result) {
    ::Renderer* renderer = ScriptingObjectToNative<::Renderer>(self);
    AABB bounds;
    GameObject* gameObject = renderer->GetGameObjectPtr();
    if (gameObject == nullptr || !GetRendererWorldBounds(*gameObject, bounds)) {
        bounds = AABB();
    }
    result = ToScript<RododOzavud::Bounds>(bounds);
}

void SetPropertyBlock(RododOzavud::Renderer* self, RododOzavud::MaterialPropertyBlock* block) {
    ::Renderer* renderer = ScriptingObjectToNative<::Renderer>(self);
    ShaderPropertySheet* sheet = SheetOf(block);
    if (sheet == nullptr) {
        renderer->ClearPropertyBlock();
        return;
    }
    sheet->UpdateHash();
    renderer->SetPropertyBlock(*sheet);
}

void GetPropertyBlock(RododOzavud::Renderer* self, RododOzavud::MaterialPropertyBlock* dest) {
    ::Renderer* renderer = ScriptingObjectToNative<::Renderer>(self);
    ShaderPropertySheet* sheet = SheetOf(dest);
    if (sheet == nullptr) {
        RaiseNullReferenceException("dest property block is null");
    }
    if (const ShaderPropertySheet* own = renderer->GetCustomProperties()) {
        sheet->CopyFrom(*own);
    } else {
        sheet->Clear(true);
    }
}

System::String* get_sortingLayerName(RododOzavud::Renderer* self) {
    return ScriptingStringNew(ScriptingObjectToNative<::Renderer>(self)->GetSortingLayerName().c_str());
}

void set_sortingLayerName(RododOzavud::Renderer* self, System::String* value) {
    ::Renderer* renderer = ScriptingObjectToNative<::Renderer>(self);
    renderer->SetSortingLayerName(ScriptingStringToCpp(value).c_str());
}

int32_t get_sortingLayerID(RododOzavud::Renderer* self) {
    return ScriptingObjectToNative<::Renderer>(self)->GetSortingLayerID();
}

int32_t get_sortingOrder(RododOzavud::Renderer* self) {
    return ScriptingObjectToNative<::Renderer>(self)->GetSortingOrder();
}

void set_sortingOrder(RododOzavud::Renderer* self, int32_t value) {
    // The order is kept in 16 bits: larger values wrap as the stored form does.
    ScriptingObjectToNative<::Renderer>(self)->SetSortingOrder(static_cast<int16_t>(value));
}

} // namespace RendererBindings

namespace MeshRendererBindings {

ScriptMesh* get_additionalVertexStreams(RododOzavud::MeshRenderer* self) {
    ::MeshRenderer* renderer = ScriptingObjectToNative<::MeshRenderer>(self);
    return ScriptingWrapperOf<ScriptMesh>(Dereferenced<::Mesh>(renderer->GetAdditionalVertexStreams()));
}

void set_additionalVertexStreams(RododOzavud::MeshRenderer* self, ScriptMesh* value) {
    ScriptingObjectToNative<::MeshRenderer>(self)->SetAdditionalVertexStreams(ScriptingWrapperInstanceID(value));
}

} // namespace MeshRendererBindings

namespace MeshFilterBindings {

ScriptMesh* get_sharedMesh(RododOzavud::MeshFilter* self) {
    ::MeshFilter* filter = ScriptingObjectToNative<::MeshFilter>(self);
    return ScriptingWrapperOf<ScriptMesh>(Dereferenced<::Mesh>(filter->GetSharedMesh()));
}

void set_sharedMesh(RododOzavud::MeshFilter* self, ScriptMesh* value) {
    ScriptingObjectToNative<::MeshFilter>(self)->SetSharedMesh(ScriptingWrapperInstanceID(value));
}

ScriptMesh* get_mesh(RododOzavud::MeshFilter* self) {
    return ScriptingWrapperOf<ScriptMesh>(ScriptingObjectToNative<::MeshFilter>(self)->GetInstancedMesh());
}

void set_mesh(RododOzavud::MeshFilter* self, ScriptMesh* value) {
    set_sharedMesh(self, value);
}

} // namespace MeshFilterBindings

namespace SkinnedMeshRendererBindings {

System::ArrayOf<ScriptTransform*>* get_bones(RododOzavud::SkinnedMeshRenderer* self) {
    const dynamic_array<PPtr<Transform>>& bones = ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->GetBones();
    auto* result = System::ArrayOf<ScriptTransform*>::New(int64_t(bones.size()));
    for (size_t i = 0; i < bones.size(); ++i) {
        ScriptingArraySetElement(result, i, ScriptingWrapperOf<ScriptTransform>(bones[i].Dereference()));
    }
    return result;
}

void set_bones(RododOzavud::SkinnedMeshRenderer* self, System::ArrayOf<ScriptTransform*>* value) {
    ::SkinnedMeshRenderer* renderer = ScriptingObjectToNative<::SkinnedMeshRenderer>(self);
    std::vector<int32_t> ids;
    if (value != nullptr) {
        ids.reserve(value->GetLength());
        for (ScriptTransform* bone : *value) {
            ids.push_back(ScriptingWrapperInstanceID(bone));
        }
    }
    renderer->SetBones(ids.data(), ids.size());
}

ScriptTransform* get_rootBone(RododOzavud::SkinnedMeshRenderer* self) {
    ::SkinnedMeshRenderer* renderer = ScriptingObjectToNative<::SkinnedMeshRenderer>(self);
    return ScriptingWrapperOf<ScriptTransform>(Dereferenced<::Transform>(renderer->GetRootBone()));
}

void set_rootBone(RododOzavud::SkinnedMeshRenderer* self, ScriptTransform* value) {
    ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->SetRootBone(ScriptingWrapperInstanceID(value));
}

RododOzavud::SkinQuality get_quality(RododOzavud::SkinnedMeshRenderer* self) {
    return RododOzavud::SkinQuality(ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->GetQuality());
}

void set_quality(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::SkinQuality value) {
    ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->SetQuality(value);
}

ScriptMesh* get_sharedMesh(RododOzavud::SkinnedMeshRenderer* self) {
    return ScriptingWrapperOf<ScriptMesh>(ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->GetMesh());
}

void set_sharedMesh(RododOzavud::SkinnedMeshRenderer* self, ScriptMesh* value) {
    ::SkinnedMeshRenderer* renderer = ScriptingObjectToNative<::SkinnedMeshRenderer>(self);
    renderer->SetMesh(static_cast<::Mesh*>(ScriptingWrapperNative(value)));
}

ScriptBool get_updateWhenOffscreen(RododOzavud::SkinnedMeshRenderer* self) {
    return ToScriptBool(ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->GetUpdateWhenOffscreen());
}

void set_updateWhenOffscreen(RododOzavud::SkinnedMeshRenderer* self, ScriptBool value) {
    ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->SetUpdateWhenOffscreen(value != 0);
}

void INTERNAL_get_localBounds(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Bounds& result) {
    result =
        ToScript<RododOzavud::Bounds>(ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->GetLocalBoundsForScript());
}

void INTERNAL_set_localBounds(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Bounds& value) {
    ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->SetLocalBounds(ToEngine<AABB>(value));
}

void BakeMesh(RododOzavud::SkinnedMeshRenderer* self, ScriptMesh* mesh) {
    ::SkinnedMeshRenderer* renderer = ScriptingObjectToNative<::SkinnedMeshRenderer>(self);
    renderer->BakeMesh(*ScriptingObjectToNative<::Mesh>(mesh));
}

float GetBlendShapeWeight(RododOzavud::SkinnedMeshRenderer* self, int32_t index) {
    // Negative indices compare as large unsigned ones and find no weight.
    return ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->GetBlendShapeWeight(static_cast<uint32_t>(index));
}

void SetBlendShapeWeight(RododOzavud::SkinnedMeshRenderer* self, int32_t index, float weight) {
    ScriptingObjectToNative<::SkinnedMeshRenderer>(self)->SetBlendShapeWeight(static_cast<uint32_t>(index), weight);
}

} // namespace SkinnedMeshRendererBindings

namespace SpriteRendererBindings {

RododOzavud::Sprite* GetSprite_INTERNAL(RododOzavud::SpriteRenderer* self) {
    return ScriptingWrapperOf<RododOzavud::Sprite>(ScriptingObjectToNative<::SpriteRenderer>(self)->GetSprite());
}

void SetSprite_INTERNAL(RododOzavud::SpriteRenderer* self, RododOzavud::Sprite* sprite) {
    ScriptingObjectToNative<::SpriteRenderer>(self)->SetSprite(ScriptingWrapperInstanceID(sprite));
}

void INTERNAL_get_color(RododOzavud::SpriteRenderer* self, RododOzavud::Color& result) {
    result = ToScript<RododOzavud::Color>(ScriptingObjectToNative<::SpriteRenderer>(self)->GetColor());
}

void INTERNAL_set_color(RododOzavud::SpriteRenderer* self, RododOzavud::Color& value) {
    ScriptingObjectToNative<::SpriteRenderer>(self)->SetColor(ToEngine<ColorRGBAf>(value));
}

ScriptBool get_flipX(RododOzavud::SpriteRenderer* self) {
    return ToScriptBool(ScriptingObjectToNative<::SpriteRenderer>(self)->GetFlipX());
}

void set_flipX(RododOzavud::SpriteRenderer* self, ScriptBool value) {
    ScriptingObjectToNative<::SpriteRenderer>(self)->SetFlipX(value != 0);
}

ScriptBool get_flipY(RododOzavud::SpriteRenderer* self) {
    return ToScriptBool(ScriptingObjectToNative<::SpriteRenderer>(self)->GetFlipY());
}

void set_flipY(RododOzavud::SpriteRenderer* self, ScriptBool value) {
    ScriptingObjectToNative<::SpriteRenderer>(self)->SetFlipY(value != 0);
}

} // namespace SpriteRendererBindings
