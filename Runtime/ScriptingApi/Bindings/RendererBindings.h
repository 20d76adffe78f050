#pragma once

// The native bindings of renderers, mesh filters, skinned mesh renderers, sprite renderers, meshes,
// sprites, the sprite data utility and culling groups.
//
// Private copies: the material getters of a renderer and the mesh getter of a mesh filter hand out a copy
// owned by that component on first use (" (Instance)", " Instance") and the same copy afterwards; the
// shared getters and every setter never copy. A renderer never shares a property block's sheet: setting a
// block copies its values.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/RendererClasses.h"

namespace RendererBindings {
ScriptBool get_enabled(RododOzavud::Renderer* self);
void set_enabled(RododOzavud::Renderer* self, ScriptBool value);
RododOzavud::Material* get_material(RododOzavud::Renderer* self);
System::ArrayOf<RododOzavud::Material*>* get_materials(RododOzavud::Renderer* self);
RododOzavud::Material* get_sharedMaterial(RododOzavud::Renderer* self);
void set_material(RododOzavud::Renderer* self, RododOzavud::Material* value);
void set_sharedMaterial(RododOzavud::Renderer* self, RododOzavud::Material* value);
void INTERNAL_get_bounds(RododOzavud::Renderer* self, RododOzavud::Bounds& result);
// A null block or one without a sheet removes the renderer's block; a block equal in content changes nothing.
void SetPropertyBlock(RododOzavud::Renderer* self, RododOzavud::MaterialPropertyBlock* block);
// Raises "dest property block is null" for a null destination or one without a sheet.
void GetPropertyBlock(RododOzavud::Renderer* self, RododOzavud::MaterialPropertyBlock* dest);
System::String* get_sortingLayerName(RododOzavud::Renderer* self);
void set_sortingLayerName(RododOzavud::Renderer* self, System::String* value);
int32_t get_sortingLayerID(RododOzavud::Renderer* self);
int32_t get_sortingOrder(RododOzavud::Renderer* self);
void set_sortingOrder(RododOzavud::Renderer* self, int32_t value);
} // namespace RendererBindings

namespace MeshRendererBindings {
RododOzavud::Mesh* get_additionalVertexStreams(RododOzavud::MeshRenderer* self);
void set_additionalVertexStreams(RododOzavud::MeshRenderer* self, RododOzavud::Mesh* value);
} // namespace MeshRendererBindings

namespace MeshFilterBindings {
RododOzavud::Mesh* get_sharedMesh(RododOzavud::MeshFilter* self);
void set_sharedMesh(RododOzavud::MeshFilter* self, RododOzavud::Mesh* value);
RododOzavud::Mesh* get_mesh(RododOzavud::MeshFilter* self);
void set_mesh(RododOzavud::MeshFilter* self, RododOzavud::Mesh* value);
} // namespace MeshFilterBindings

namespace SkinnedMeshRendererBindings {
System::ArrayOf<RododOzavud::Transform*>* get_bones(RododOzavud::SkinnedMeshRenderer* self);
void set_bones(RododOzavud::SkinnedMeshRenderer* self, System::ArrayOf<RododOzavud::Transform*>* value);
RododOzavud::Transform* get_rootBone(RododOzavud::SkinnedMeshRenderer* self);
void set_rootBone(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Transform* value);
RododOzavud::SkinQuality get_quality(RododOzavud::SkinnedMeshRenderer* self);
void set_quality(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::SkinQuality value);
RododOzavud::Mesh* get_sharedMesh(RododOzavud::SkinnedMeshRenderer* self);
void set_sharedMesh(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Mesh* value);
ScriptBool get_updateWhenOffscreen(RododOzavud::SkinnedMeshRenderer* self);
void set_updateWhenOffscreen(RododOzavud::SkinnedMeshRenderer* self, ScriptBool value);
void INTERNAL_get_localBounds(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Bounds& result);
void INTERNAL_set_localBounds(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Bounds& value);
void BakeMesh(RododOzavud::SkinnedMeshRenderer* self, RododOzavud::Mesh* mesh);
// 0 beyond the stored weights or the mesh's blend shapes.
float GetBlendShapeWeight(RododOzavud::SkinnedMeshRenderer* self, int32_t index);
void SetBlendShapeWeight(RododOzavud::SkinnedMeshRenderer* self, int32_t index, float weight);
} // namespace SkinnedMeshRendererBindings

namespace MeshBindings {
// Binds a new empty mesh to the script object the script constructor made.
void Internal_Create(RododOzavud::Mesh* self);
void Clear(RododOzavud::Mesh* self, ScriptBool keepVertexLayout);
// The data calls below refuse an unreadable mesh: they log and give an empty array or do nothing.
System::ArrayOf<RododOzavud::Vector3>* get_vertices(RododOzavud::Mesh* self);
void SetVerticesInternal(RododOzavud::Mesh* self, System::Object* list);
System::ArrayOf<RododOzavud::Vector3>* get_normals(RododOzavud::Mesh* self);
void SetNormalsInternal(RododOzavud::Mesh* self, System::Object* list);
System::ArrayOf<RododOzavud::Vector4>* get_tangents(RododOzavud::Mesh* self);
void SetTangentsInternal(RododOzavud::Mesh* self, System::Object* list);
System::ArrayOf<RododOzavud::Vector2>* get_uv(RododOzavud::Mesh* self);
System::ArrayOf<RododOzavud::Vector2>* get_uv2(RododOzavud::Mesh* self);
// Dimension 2, 3 or 4 only; a null array clears the channel.
void SetUVsInternal(RododOzavud::Mesh* self, System::Array* values, int32_t channel, int32_t dimension,
                    int32_t arraySize);
// A script list's item array (null for null).
System::Array* ExtractListData(System::Object* list);
System::ArrayOf<RododOzavud::Color32>* get_colors32(RododOzavud::Mesh* self);
void SetColors32Internal(RododOzavud::Mesh* self, System::Object* list);
void RecalculateBounds(RododOzavud::Mesh* self);
void SetTrianglesInternal(RododOzavud::Mesh* self, System::Object* list, int32_t submesh);
System::ArrayOf<int32_t>* GetIndices(RododOzavud::Mesh* self, int32_t submesh);
} // namespace MeshBindings

namespace SpriteBindings {
// Null for a null or dead texture; a rectangle past the texture's right or top edge raises the argument error.
RododOzavud::Sprite* INTERNAL_CALL_Create(RododOzavud::Texture2D* texture, RododOzavud::Rect& rect,
                                          RododOzavud::Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                          RododOzavud::SpriteMeshType meshType, RododOzavud::Vector4& border);
void INTERNAL_get_bounds(RododOzavud::Sprite* self, RododOzavud::Bounds& result);
void INTERNAL_get_rect(RododOzavud::Sprite* self, RododOzavud::Rect& result);
float get_pixelsPerUnit(RododOzavud::Sprite* self);
RododOzavud::Texture2D* get_texture(RododOzavud::Sprite* self);
// A tightly packed sprite has no texture rectangle: the engine error.
void INTERNAL_get_textureRect(RododOzavud::Sprite* self, RododOzavud::Rect& result);
void INTERNAL_get_border(RododOzavud::Sprite* self, RododOzavud::Vector4& result);
} // namespace SpriteBindings

namespace SpriteRendererBindings {
RododOzavud::Sprite* GetSprite_INTERNAL(RododOzavud::SpriteRenderer* self);
void SetSprite_INTERNAL(RododOzavud::SpriteRenderer* self, RododOzavud::Sprite* sprite);
void INTERNAL_get_color(RododOzavud::SpriteRenderer* self, RododOzavud::Color& result);
void INTERNAL_set_color(RododOzavud::SpriteRenderer* self, RododOzavud::Color& value);
ScriptBool get_flipX(RododOzavud::SpriteRenderer* self);
void set_flipX(RododOzavud::SpriteRenderer* self, ScriptBool value);
ScriptBool get_flipY(RododOzavud::SpriteRenderer* self);
void set_flipY(RododOzavud::SpriteRenderer* self, ScriptBool value);
} // namespace SpriteRendererBindings

namespace DataUtilityBindings {
void INTERNAL_CALL_GetInnerUV(RododOzavud::Sprite* sprite, RododOzavud::Vector4& result);
void INTERNAL_CALL_GetOuterUV(RododOzavud::Sprite* sprite, RododOzavud::Vector4& result);
void INTERNAL_CALL_GetPadding(RododOzavud::Sprite* sprite, RododOzavud::Vector4& result);
void Internal_GetMinSize(RododOzavud::Sprite* sprite, RododOzavud::Vector2& result);
} // namespace DataUtilityBindings

namespace CullingGroupBindings {
void Dispose(RododOzavud::CullingGroup* self);
// Reports the missed disposal, then disposes.
void FinalizerFailure(RododOzavud::CullingGroup* self);

// The culling module makes and destroys native culling groups; Dispose hands the group it finds to the
// destroyer installed here (none: the pointer is only emptied, no group can exist without the module).
using CullingGroupDestroyer = void (*)(void* group);
void SetCullingGroupDestroyer(CullingGroupDestroyer destroyer);
} // namespace CullingGroupBindings
