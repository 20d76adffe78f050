#pragma once

// The rows of the renderer, mesh-filter, mesh, sprite, sprite-data and culling-group classes; the format is
// InternalCallTable.h's, which lists these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace System {
class Array;
}

namespace RododOzavud {
class Material;
class MaterialPropertyBlock;
class Renderer;
class MeshRenderer;
class MeshFilter;
class SkinnedMeshRenderer;
class SpriteRenderer;
class Mesh;
class Sprite;
class CullingGroup;
class Texture2D;
class Transform;
struct Bounds;
struct Color;
struct Color32;
struct Rect;
struct Vector2;
struct Vector3;
struct Vector4;
enum SkinQuality : int32_t;
enum SpriteMeshType : int32_t;
namespace Sprites {
class DataUtility;
}
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(System::Array, "System.Array");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Renderer, "RododOzavud.Renderer");
SCRIPT_CALL_CLASS_NAME(RododOzavud::MeshRenderer, "RododOzavud.MeshRenderer");
SCRIPT_CALL_CLASS_NAME(RododOzavud::MeshFilter, "RododOzavud.MeshFilter");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SkinnedMeshRenderer, "RododOzavud.SkinnedMeshRenderer");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SpriteRenderer, "RododOzavud.SpriteRenderer");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Mesh, "RododOzavud.Mesh");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Sprite, "RododOzavud.Sprite");
SCRIPT_CALL_CLASS_NAME(RododOzavud::CullingGroup, "RododOzavud.CullingGroup");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Sprites::DataUtility, "RododOzavud.Sprites.DataUtility");
SCRIPT_CALL_TYPE_NAME(RododOzavud::SkinQuality, "RododOzavud.SkinQuality");
SCRIPT_CALL_TYPE_NAME(RododOzavud::SpriteMeshType, "RododOzavud.SpriteMeshType");

#define VESPRIN_RENDERER_INTERNAL_CALL_CLASSES(C)                                                                      \
    C(CullingGroup, RododOzavud::CullingGroup)                                                                         \
    C(DataUtility, RododOzavud::Sprites::DataUtility)                                                                  \
    C(Mesh, RododOzavud::Mesh)                                                                                         \
    C(MeshFilter, RododOzavud::MeshFilter)                                                                             \
    C(MeshRenderer, RododOzavud::MeshRenderer)                                                                         \
    C(Renderer, RododOzavud::Renderer)                                                                                 \
    C(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer)                                                           \
    C(Sprite, RododOzavud::Sprite)                                                                                     \
    C(SpriteRenderer, RododOzavud::SpriteRenderer)

#define VESPRIN_INTERNAL_CALLS_Renderer(X)                                                                             \
    X(Renderer, RododOzavud::Renderer, get_enabled, kInstanceCall, RendererBindings::get_enabled,                      \
      ScriptBool(RododOzavud::Renderer*))                                                                              \
    X(Renderer, RododOzavud::Renderer, set_enabled, kInstanceCall, RendererBindings::set_enabled,                      \
      void(RododOzavud::Renderer*, ScriptBool))                                                                        \
    X(Renderer, RododOzavud::Renderer, get_material, kInstanceCall, RendererBindings::get_material,                    \
      RododOzavud::Material*(RododOzavud::Renderer*))                                                                  \
    X(Renderer, RododOzavud::Renderer, get_materials, kInstanceCall, RendererBindings::get_materials,                  \
      System::ArrayOf<RododOzavud::Material*>*(RododOzavud::Renderer*))                                                \
    X(Renderer, RododOzavud::Renderer, get_sharedMaterial, kInstanceCall, RendererBindings::get_sharedMaterial,        \
      RododOzavud::Material*(RododOzavud::Renderer*))                                                                  \
    X(Renderer, RododOzavud::Renderer, set_material, kInstanceCall, RendererBindings::set_material,                    \
      void(RododOzavud::Renderer*, RododOzavud::Material*))                                                            \
    X(Renderer, RododOzavud::Renderer, set_sharedMaterial, kInstanceCall, RendererBindings::set_sharedMaterial,        \
      void(RododOzavud::Renderer*, RododOzavud::Material*))                                                            \
    X(Renderer, RododOzavud::Renderer, INTERNAL_get_bounds, kInstanceCall, RendererBindings::INTERNAL_get_bounds,      \
      void(RododOzavud::Renderer*, RododOzavud::Bounds&))                                                              \
    X(Renderer, RododOzavud::Renderer, SetPropertyBlock, kInstanceCall, RendererBindings::SetPropertyBlock,            \
      void(RododOzavud::Renderer*, RododOzavud::MaterialPropertyBlock*))                                               \
    X(Renderer, RododOzavud::Renderer, GetPropertyBlock, kInstanceCall, RendererBindings::GetPropertyBlock,            \
      void(RododOzavud::Renderer*, RododOzavud::MaterialPropertyBlock*))                                               \
    X(Renderer, RododOzavud::Renderer, get_sortingLayerName, kInstanceCall, RendererBindings::get_sortingLayerName,    \
      System::String*(RododOzavud::Renderer*))                                                                         \
    X(Renderer, RododOzavud::Renderer, set_sortingLayerName, kInstanceCall, RendererBindings::set_sortingLayerName,    \
      void(RododOzavud::Renderer*, System::String*))                                                                   \
    X(Renderer, RododOzavud::Renderer, get_sortingLayerID, kInstanceCall, RendererBindings::get_sortingLayerID,        \
      int32_t(RododOzavud::Renderer*))                                                                                 \
    X(Renderer, RododOzavud::Renderer, get_sortingOrder, kInstanceCall, RendererBindings::get_sortingOrder,            \
      int32_t(RododOzavud::Renderer*))                                                                                 \
    X(Renderer, RododOzavud::Renderer, set_sortingOrder, kInstanceCall, RendererBindings::set_sortingOrder,            \
      void(RododOzavud::Renderer*, int32_t))

#define VESPRIN_INTERNAL_CALLS_MeshRenderer(X)                                                                         \
    X(MeshRenderer, RododOzavud::MeshRenderer, get_additionalVertexStreams, kInstanceCall,                             \
      MeshRendererBindings::get_additionalVertexStreams, RododOzavud::Mesh*(RododOzavud::MeshRenderer*))               \
    X(MeshRenderer, RododOzavud::MeshRenderer, set_additionalVertexStreams, kInstanceCall,                             \
      MeshRendererBindings::set_additionalVertexStreams, void(RododOzavud::MeshRenderer*, RododOzavud::Mesh*))

#define VESPRIN_INTERNAL_CALLS_MeshFilter(X)                                                                           \
    X(MeshFilter, RododOzavud::MeshFilter, get_sharedMesh, kInstanceCall, MeshFilterBindings::get_sharedMesh,          \
      RododOzavud::Mesh*(RododOzavud::MeshFilter*))                                                                    \
    X(MeshFilter, RododOzavud::MeshFilter, set_sharedMesh, kInstanceCall, MeshFilterBindings::set_sharedMesh,          \
      void(RododOzavud::MeshFilter*, RododOzavud::Mesh*))                                                              \
    X(MeshFilter, RododOzavud::MeshFilter, get_mesh, kInstanceCall, MeshFilterBindings::get_mesh,                      \
      RododOzavud::Mesh*(RododOzavud::MeshFilter*))                                                                    \
    X(MeshFilter, RododOzavud::MeshFilter, set_mesh, kInstanceCall, MeshFilterBindings::set_mesh,                      \
      void(RododOzavud::MeshFilter*, RododOzavud::Mesh*))

#define VESPRIN_INTERNAL_CALLS_SkinnedMeshRenderer(X)                                                                  \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, get_bones, kInstanceCall,                                 \
      SkinnedMeshRendererBindings::get_bones,                                                                          \
      System::ArrayOf<RododOzavud::Transform*>*(RododOzavud::SkinnedMeshRenderer*))                                    \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, set_bones, kInstanceCall,                                 \
      SkinnedMeshRendererBindings::set_bones,                                                                          \
      void(RododOzavud::SkinnedMeshRenderer*, System::ArrayOf<RododOzavud::Transform*>*))                              \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, get_rootBone, kInstanceCall,                              \
      SkinnedMeshRendererBindings::get_rootBone, RododOzavud::Transform*(RododOzavud::SkinnedMeshRenderer*))           \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, set_rootBone, kInstanceCall,                              \
      SkinnedMeshRendererBindings::set_rootBone, void(RododOzavud::SkinnedMeshRenderer*, RododOzavud::Transform*))     \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, get_quality, kInstanceCall,                               \
      SkinnedMeshRendererBindings::get_quality, RododOzavud::SkinQuality(RododOzavud::SkinnedMeshRenderer*))           \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, set_quality, kInstanceCall,                               \
      SkinnedMeshRendererBindings::set_quality, void(RododOzavud::SkinnedMeshRenderer*, RododOzavud::SkinQuality))     \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, get_sharedMesh, kInstanceCall,                            \
      SkinnedMeshRendererBindings::get_sharedMesh, RododOzavud::Mesh*(RododOzavud::SkinnedMeshRenderer*))              \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, set_sharedMesh, kInstanceCall,                            \
      SkinnedMeshRendererBindings::set_sharedMesh, void(RododOzavud::SkinnedMeshRenderer*, RododOzavud::Mesh*))        \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, get_updateWhenOffscreen, kInstanceCall,                   \
      SkinnedMeshRendererBindings::get_updateWhenOffscreen, ScriptBool(RododOzavud::SkinnedMeshRenderer*))             \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, set_updateWhenOffscreen, kInstanceCall,                   \
      SkinnedMeshRendererBindings::set_updateWhenOffscreen, void(RododOzavud::SkinnedMeshRenderer*, ScriptBool))       \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, INTERNAL_get_localBounds, kInstanceCall,                  \
      SkinnedMeshRendererBindings::INTERNAL_get_localBounds,                                                           \
      void(RododOzavud::SkinnedMeshRenderer*, RododOzavud::Bounds&))                                                   \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, INTERNAL_set_localBounds, kInstanceCall,                  \
      SkinnedMeshRendererBindings::INTERNAL_set_localBounds,                                                           \
      void(RododOzavud::SkinnedMeshRenderer*, RododOzavud::Bounds&))                                                   \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, BakeMesh, kInstanceCall,                                  \
      SkinnedMeshRendererBindings::BakeMesh, void(RododOzavud::SkinnedMeshRenderer*, RododOzavud::Mesh*))              \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, GetBlendShapeWeight, kInstanceCall,                       \
      SkinnedMeshRendererBindings::GetBlendShapeWeight, float(RododOzavud::SkinnedMeshRenderer*, int32_t))             \
    X(SkinnedMeshRenderer, RododOzavud::SkinnedMeshRenderer, SetBlendShapeWeight, kInstanceCall,                       \
      SkinnedMeshRendererBindings::SetBlendShapeWeight, void(RododOzavud::SkinnedMeshRenderer*, int32_t, float))

#define VESPRIN_INTERNAL_CALLS_Mesh(X)                                                                                 \
    X(Mesh, RododOzavud::Mesh, Internal_Create, kStaticCall, MeshBindings::Internal_Create, void(RododOzavud::Mesh*))  \
    X(Mesh, RododOzavud::Mesh, Clear, kInstanceCall, MeshBindings::Clear, void(RododOzavud::Mesh*, ScriptBool))        \
    X(Mesh, RododOzavud::Mesh, get_vertices, kInstanceCall, MeshBindings::get_vertices,                                \
      System::ArrayOf<RododOzavud::Vector3>*(RododOzavud::Mesh*))                                                      \
    X(Mesh, RododOzavud::Mesh, SetVerticesInternal, kInstanceCall, MeshBindings::SetVerticesInternal,                  \
      void(RododOzavud::Mesh*, System::Object*))                                                                       \
    X(Mesh, RododOzavud::Mesh, get_normals, kInstanceCall, MeshBindings::get_normals,                                  \
      System::ArrayOf<RododOzavud::Vector3>*(RododOzavud::Mesh*))                                                      \
    X(Mesh, RododOzavud::Mesh, SetNormalsInternal, kInstanceCall, MeshBindings::SetNormalsInternal,                    \
      void(RododOzavud::Mesh*, System::Object*))                                                                       \
    X(Mesh, RododOzavud::Mesh, get_tangents, kInstanceCall, MeshBindings::get_tangents,                                \
      System::ArrayOf<RododOzavud::Vector4>*(RododOzavud::Mesh*))                                                      \
    X(Mesh, RododOzavud::Mesh, SetTangentsInternal, kInstanceCall, MeshBindings::SetTangentsInternal,                  \
      void(RododOzavud::Mesh*, System::Object*))                                                                       \
    X(Mesh, RododOzavud::Mesh, get_uv, kInstanceCall, MeshBindings::get_uv,                                            \
      System::ArrayOf<RododOzavud::Vector2>*(RododOzavud::Mesh*))                                                      \
    X(Mesh, RododOzavud::Mesh, get_uv2, kInstanceCall, MeshBindings::get_uv2,                                          \
      System::ArrayOf<RododOzavud::Vector2>*(RododOzavud::Mesh*))                                                      \
    X(Mesh, RododOzavud::Mesh, SetUVsInternal, kInstanceCall, MeshBindings::SetUVsInternal,                            \
      void(RododOzavud::Mesh*, System::Array*, int32_t, int32_t, int32_t))                                             \
    X(Mesh, RododOzavud::Mesh, ExtractListData, kStaticCall, MeshBindings::ExtractListData,                            \
      System::Array*(System::Object*))                                                                                 \
    X(Mesh, RododOzavud::Mesh, get_colors32, kInstanceCall, MeshBindings::get_colors32,                                \
      System::ArrayOf<RododOzavud::Color32>*(RododOzavud::Mesh*))                                                      \
    X(Mesh, RododOzavud::Mesh, SetColors32Internal, kInstanceCall, MeshBindings::SetColors32Internal,                  \
      void(RododOzavud::Mesh*, System::Object*))                                                                       \
    X(Mesh, RododOzavud::Mesh, RecalculateBounds, kInstanceCall, MeshBindings::RecalculateBounds,                      \
      void(RododOzavud::Mesh*))                                                                                        \
    X(Mesh, RododOzavud::Mesh, SetTrianglesInternal, kInstanceCall, MeshBindings::SetTrianglesInternal,                \
      void(RododOzavud::Mesh*, System::Object*, int32_t))                                                              \
    X(Mesh, RododOzavud::Mesh, GetIndices, kInstanceCall, MeshBindings::GetIndices,                                    \
      System::ArrayOf<int32_t>*(RododOzavud::Mesh*, int32_t))

#define VESPRIN_INTERNAL_CALLS_Sprite(X)                                                                               \
    X(Sprite, RododOzavud::Sprite, INTERNAL_CALL_Create, kStaticCall, SpriteBindings::INTERNAL_CALL_Create,            \
      RododOzavud::Sprite*(RododOzavud::Texture2D*, RododOzavud::Rect&, RododOzavud::Vector2&, float, uint32_t,        \
                           RododOzavud::SpriteMeshType, RododOzavud::Vector4&))                                        \
    X(Sprite, RododOzavud::Sprite, INTERNAL_get_bounds, kInstanceCall, SpriteBindings::INTERNAL_get_bounds,            \
      void(RododOzavud::Sprite*, RododOzavud::Bounds&))                                                                \
    X(Sprite, RododOzavud::Sprite, INTERNAL_get_rect, kInstanceCall, SpriteBindings::INTERNAL_get_rect,                \
      void(RododOzavud::Sprite*, RododOzavud::Rect&))                                                                  \
    X(Sprite, RododOzavud::Sprite, get_pixelsPerUnit, kInstanceCall, SpriteBindings::get_pixelsPerUnit,                \
      float(RododOzavud::Sprite*))                                                                                     \
    X(Sprite, RododOzavud::Sprite, get_texture, kInstanceCall, SpriteBindings::get_texture,                            \
      RododOzavud::Texture2D*(RododOzavud::Sprite*))                                                                   \
    X(Sprite, RododOzavud::Sprite, INTERNAL_get_textureRect, kInstanceCall, SpriteBindings::INTERNAL_get_textureRect,  \
      void(RododOzavud::Sprite*, RododOzavud::Rect&))                                                                  \
    X(Sprite, RododOzavud::Sprite, INTERNAL_get_border, kInstanceCall, SpriteBindings::INTERNAL_get_border,            \
      void(RododOzavud::Sprite*, RododOzavud::Vector4&))

#define VESPRIN_INTERNAL_CALLS_SpriteRenderer(X)                                                                       \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, GetSprite_INTERNAL, kInstanceCall,                                  \
      SpriteRendererBindings::GetSprite_INTERNAL, RododOzavud::Sprite*(RododOzavud::SpriteRenderer*))                  \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, SetSprite_INTERNAL, kInstanceCall,                                  \
      SpriteRendererBindings::SetSprite_INTERNAL, void(RododOzavud::SpriteRenderer*, RododOzavud::Sprite*))            \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, INTERNAL_get_color, kInstanceCall,                                  \
      SpriteRendererBindings::INTERNAL_get_color, void(RododOzavud::SpriteRenderer*, RododOzavud::Color&))             \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, INTERNAL_set_color, kInstanceCall,                                  \
      SpriteRendererBindings::INTERNAL_set_color, void(RododOzavud::SpriteRenderer*, RododOzavud::Color&))             \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, get_flipX, kInstanceCall, SpriteRendererBindings::get_flipX,        \
      ScriptBool(RododOzavud::SpriteRenderer*))                                                                        \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, set_flipX, kInstanceCall, SpriteRendererBindings::set_flipX,        \
      void(RododOzavud::SpriteRenderer*, ScriptBool))                                                                  \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, get_flipY, kInstanceCall, SpriteRendererBindings::get_flipY,        \
      ScriptBool(RododOzavud::SpriteRenderer*))                                                                        \
    X(SpriteRenderer, RododOzavud::SpriteRenderer, set_flipY, kInstanceCall, SpriteRendererBindings::set_flipY,        \
      void(RododOzavud::SpriteRenderer*, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_DataUtility(X)                                                                          \
    X(DataUtility, RododOzavud::Sprites::DataUtility, INTERNAL_CALL_GetInnerUV, kStaticCall,                           \
      DataUtilityBindings::INTERNAL_CALL_GetInnerUV, void(RododOzavud::Sprite*, RododOzavud::Vector4&))                \
    X(DataUtility, RododOzavud::Sprites::DataUtility, INTERNAL_CALL_GetOuterUV, kStaticCall,                           \
      DataUtilityBindings::INTERNAL_CALL_GetOuterUV, void(RododOzavud::Sprite*, RododOzavud::Vector4&))                \
    X(DataUtility, RododOzavud::Sprites::DataUtility, INTERNAL_CALL_GetPadding, kStaticCall,                           \
      DataUtilityBindings::INTERNAL_CALL_GetPadding, void(RododOzavud::Sprite*, RododOzavud::Vector4&))                \
    X(DataUtility, RododOzavud::Sprites::DataUtility, Internal_GetMinSize, kStaticCall,                                \
      DataUtilityBindings::Internal_GetMinSize, void(RododOzavud::Sprite*, RododOzavud::Vector2&))

#define VESPRIN_INTERNAL_CALLS_CullingGroup(X)                                                                         \
    X(CullingGroup, RododOzavud::CullingGroup, Dispose, kInstanceCall, CullingGroupBindings::Dispose,                  \
      void(RododOzavud::CullingGroup*))                                                                                \
    X(CullingGroup, RododOzavud::CullingGroup, FinalizerFailure, kInstanceCall,                                        \
      CullingGroupBindings::FinalizerFailure, void(RododOzavud::CullingGroup*))
