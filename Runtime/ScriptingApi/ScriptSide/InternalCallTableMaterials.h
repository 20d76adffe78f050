#pragma once

// The rows of shaders, materials, property blocks, textures, render textures, the blit, the GUI layer's
// hit test, command-buffer release and sorting-layer values; the format is InternalCallTable.h's, which
// lists these classes. Texture2D's name comes with the loading rows.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
class Object;
struct Color;
struct Vector2;
struct Vector3;
class Shader;
class Material;
class MaterialPropertyBlock;
class Texture;
class Texture2D;
class RenderTexture;
class Graphics;
class GUILayer;
class GUIElement;
class SortingLayer;
enum TextureFormat : int32_t;
enum RenderTextureFormat : int32_t;
enum RenderTextureReadWrite : int32_t;
namespace Rendering {
class CommandBuffer;
}
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::Shader, "RododOzavud.Shader");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Material, "RododOzavud.Material");
SCRIPT_CALL_CLASS_NAME(RododOzavud::MaterialPropertyBlock, "RododOzavud.MaterialPropertyBlock");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Texture, "RododOzavud.Texture");
SCRIPT_CALL_CLASS_NAME(RododOzavud::RenderTexture, "RododOzavud.RenderTexture");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Graphics, "RododOzavud.Graphics");
SCRIPT_CALL_CLASS_NAME(RododOzavud::GUILayer, "RododOzavud.GUILayer");
SCRIPT_CALL_CLASS_NAME(RododOzavud::GUIElement, "RododOzavud.GUIElement");
SCRIPT_CALL_CLASS_NAME(RododOzavud::SortingLayer, "RododOzavud.SortingLayer");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Rendering::CommandBuffer, "RododOzavud.Rendering.CommandBuffer");
SCRIPT_CALL_TYPE_NAME(RododOzavud::TextureFormat, "RododOzavud.TextureFormat");
SCRIPT_CALL_TYPE_NAME(RododOzavud::RenderTextureFormat, "RododOzavud.RenderTextureFormat");
SCRIPT_CALL_TYPE_NAME(RododOzavud::RenderTextureReadWrite, "RododOzavud.RenderTextureReadWrite");

#define VESPRIN_MATERIAL_INTERNAL_CALL_CLASSES(C)                                                                      \
    C(Shader, RododOzavud::Shader)                                                                                     \
    C(Material, RododOzavud::Material)                                                                                 \
    C(MaterialPropertyBlock, RododOzavud::MaterialPropertyBlock)                                                       \
    C(Texture, RododOzavud::Texture)                                                                                   \
    C(Texture2D, RododOzavud::Texture2D)                                                                               \
    C(RenderTexture, RododOzavud::RenderTexture)                                                                       \
    C(Graphics, RododOzavud::Graphics)                                                                                 \
    C(GUILayer, RododOzavud::GUILayer)                                                                                 \
    C(CommandBuffer, RododOzavud::Rendering::CommandBuffer)                                                            \
    C(SortingLayer, RododOzavud::SortingLayer)

#define VESPRIN_INTERNAL_CALLS_Shader(X)                                                                               \
    X(Shader, RododOzavud::Shader, Find, kStaticCall, MaterialBindings::Shader_Find,                                   \
      RododOzavud::Shader*(System::String*))                                                                           \
    X(Shader, RododOzavud::Shader, PropertyToID, kStaticCall, MaterialBindings::Shader_PropertyToID,                   \
      int32_t(System::String*))

#define VESPRIN_MATERIAL RododOzavud::Material
#define VESPRIN_INTERNAL_CALLS_Material(X)                                                                             \
    X(Material, VESPRIN_MATERIAL, Internal_CreateWithShader, kStaticCall, MaterialBindings::Internal_CreateWithShader, \
      void(VESPRIN_MATERIAL*, RododOzavud::Shader*))                                                                   \
    X(Material, VESPRIN_MATERIAL, Internal_CreateWithMaterial, kStaticCall,                                            \
      MaterialBindings::Internal_CreateWithMaterial, void(VESPRIN_MATERIAL*, VESPRIN_MATERIAL*))                       \
    X(Material, VESPRIN_MATERIAL, get_shader, kInstanceCall, MaterialBindings::get_shader,                             \
      RododOzavud::Shader*(VESPRIN_MATERIAL*))                                                                         \
    X(Material, VESPRIN_MATERIAL, set_shader, kInstanceCall, MaterialBindings::set_shader,                             \
      void(VESPRIN_MATERIAL*, RododOzavud::Shader*))                                                                   \
    X(Material, VESPRIN_MATERIAL, SetFloat, kInstanceCall, MaterialBindings::SetFloat,                                 \
      void(VESPRIN_MATERIAL*, int32_t, float))                                                                         \
    X(Material, VESPRIN_MATERIAL, INTERNAL_CALL_SetColor, kStaticCall, MaterialBindings::SetColor,                     \
      void(VESPRIN_MATERIAL*, int32_t, RododOzavud::Color&))                                                           \
    X(Material, VESPRIN_MATERIAL, INTERNAL_CALL_GetColor, kStaticCall, MaterialBindings::GetColor,                     \
      void(VESPRIN_MATERIAL*, int32_t, RododOzavud::Color&))                                                           \
    X(Material, VESPRIN_MATERIAL, SetTexture, kInstanceCall, MaterialBindings::SetTexture,                             \
      void(VESPRIN_MATERIAL*, int32_t, RododOzavud::Texture*))                                                         \
    X(Material, VESPRIN_MATERIAL, GetTexture, kInstanceCall, MaterialBindings::GetTexture,                             \
      RododOzavud::Texture*(VESPRIN_MATERIAL*, int32_t))                                                               \
    X(Material, VESPRIN_MATERIAL, INTERNAL_CALL_SetTextureOffset, kStaticCall, MaterialBindings::SetTextureOffset,     \
      void(VESPRIN_MATERIAL*, System::String*, RododOzavud::Vector2&))                                                 \
    X(Material, VESPRIN_MATERIAL, HasProperty, kInstanceCall, MaterialBindings::HasProperty,                           \
      ScriptBool(VESPRIN_MATERIAL*, int32_t))                                                                          \
    X(Material, VESPRIN_MATERIAL, get_renderQueue, kInstanceCall, MaterialBindings::get_renderQueue,                   \
      int32_t(VESPRIN_MATERIAL*))                                                                                      \
    X(Material, VESPRIN_MATERIAL, set_renderQueue, kInstanceCall, MaterialBindings::set_renderQueue,                   \
      void(VESPRIN_MATERIAL*, int32_t))                                                                                \
    X(Material, VESPRIN_MATERIAL, EnableKeyword, kInstanceCall, MaterialBindings::EnableKeyword,                       \
      void(VESPRIN_MATERIAL*, System::String*))                                                                        \
    X(Material, VESPRIN_MATERIAL, DisableKeyword, kInstanceCall, MaterialBindings::DisableKeyword,                     \
      void(VESPRIN_MATERIAL*, System::String*))

#define VESPRIN_PROPERTY_BLOCK RododOzavud::MaterialPropertyBlock
#define VESPRIN_INTERNAL_CALLS_MaterialPropertyBlock(X)                                                                \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, InitBlock, kInstanceCall, MaterialBindings::Block_InitBlock,      \
      void(VESPRIN_PROPERTY_BLOCK*))                                                                                   \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, DestroyBlock, kInstanceCall,                                      \
      MaterialBindings::Block_DestroyBlock, void(VESPRIN_PROPERTY_BLOCK*))                                             \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, SetFloat, kInstanceCall, MaterialBindings::Block_SetFloat,        \
      void(VESPRIN_PROPERTY_BLOCK*, int32_t, float))                                                                   \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, INTERNAL_CALL_SetColor, kStaticCall,                              \
      MaterialBindings::Block_SetColor, void(VESPRIN_PROPERTY_BLOCK*, int32_t, RododOzavud::Color&))                   \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, SetTexture, kInstanceCall, MaterialBindings::Block_SetTexture,    \
      void(VESPRIN_PROPERTY_BLOCK*, int32_t, RododOzavud::Texture*))                                                   \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, GetTexture, kInstanceCall, MaterialBindings::Block_GetTexture,    \
      RododOzavud::Texture*(VESPRIN_PROPERTY_BLOCK*, int32_t))                                                         \
    X(MaterialPropertyBlock, VESPRIN_PROPERTY_BLOCK, Clear, kInstanceCall, MaterialBindings::Block_Clear,              \
      void(VESPRIN_PROPERTY_BLOCK*))

#define VESPRIN_INTERNAL_CALLS_Texture(X)                                                                              \
    X(Texture, RododOzavud::Texture, Internal_GetWidth, kStaticCall, TextureBindings::Texture_Internal_GetWidth,       \
      int32_t(RododOzavud::Texture*))                                                                                  \
    X(Texture, RododOzavud::Texture, Internal_GetHeight, kStaticCall, TextureBindings::Texture_Internal_GetHeight,     \
      int32_t(RododOzavud::Texture*))

#define VESPRIN_TEXTURE2D RododOzavud::Texture2D
#define VESPRIN_INTERNAL_CALLS_Texture2D(X)                                                                            \
    X(Texture2D, VESPRIN_TEXTURE2D, Internal_Create, kStaticCall, TextureBindings::Internal_Create,                    \
      void(VESPRIN_TEXTURE2D*, int32_t, int32_t, RododOzavud::TextureFormat, ScriptBool, ScriptBool, void*))           \
    X(Texture2D, VESPRIN_TEXTURE2D, get_whiteTexture, kStaticCall, TextureBindings::get_whiteTexture,                  \
      VESPRIN_TEXTURE2D*())                                                                                            \
    X(Texture2D, VESPRIN_TEXTURE2D, get_blackTexture, kStaticCall, TextureBindings::get_blackTexture,                  \
      VESPRIN_TEXTURE2D*())                                                                                            \
    X(Texture2D, VESPRIN_TEXTURE2D, INTERNAL_CALL_SetPixel, kStaticCall, TextureBindings::SetPixel,                    \
      void(VESPRIN_TEXTURE2D*, int32_t, int32_t, RododOzavud::Color&))                                                 \
    X(Texture2D, VESPRIN_TEXTURE2D, INTERNAL_CALL_GetPixelBilinear, kStaticCall, TextureBindings::GetPixelBilinear,    \
      void(VESPRIN_TEXTURE2D*, float, float, RododOzavud::Color&))                                                     \
    X(Texture2D, VESPRIN_TEXTURE2D, LoadImage, kInstanceCall, TextureBindings::LoadImage,                              \
      ScriptBool(VESPRIN_TEXTURE2D*, System::ArrayOf<uint8_t>*, ScriptBool))                                           \
    X(Texture2D, VESPRIN_TEXTURE2D, Apply, kInstanceCall, TextureBindings::Apply,                                      \
      void(VESPRIN_TEXTURE2D*, ScriptBool, ScriptBool))

#define VESPRIN_RENDER_TEXTURE RododOzavud::RenderTexture
#define VESPRIN_INTERNAL_CALLS_RenderTexture(X)                                                                        \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, Internal_CreateRenderTexture, kStaticCall,                                \
      TextureBindings::Internal_CreateRenderTexture, void(VESPRIN_RENDER_TEXTURE*))                                    \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, GetTemporary, kStaticCall, TextureBindings::GetTemporary,                 \
      VESPRIN_RENDER_TEXTURE*(int32_t, int32_t, int32_t, RododOzavud::RenderTextureFormat,                             \
                              RododOzavud::RenderTextureReadWrite, int32_t))                                           \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, ReleaseTemporary, kStaticCall, TextureBindings::ReleaseTemporary,         \
      void(VESPRIN_RENDER_TEXTURE*))                                                                                   \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, Internal_GetWidth, kStaticCall,                                           \
      TextureBindings::RenderTexture_Internal_GetWidth, int32_t(VESPRIN_RENDER_TEXTURE*))                              \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, Internal_GetHeight, kStaticCall,                                          \
      TextureBindings::RenderTexture_Internal_GetHeight, int32_t(VESPRIN_RENDER_TEXTURE*))                             \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, Internal_SetWidth, kStaticCall, TextureBindings::Internal_SetWidth,       \
      void(VESPRIN_RENDER_TEXTURE*, int32_t))                                                                          \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, Internal_SetHeight, kStaticCall, TextureBindings::Internal_SetHeight,     \
      void(VESPRIN_RENDER_TEXTURE*, int32_t))                                                                          \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, Internal_SetSRGBReadWrite, kStaticCall,                                   \
      TextureBindings::Internal_SetSRGBReadWrite, void(VESPRIN_RENDER_TEXTURE*, ScriptBool))                           \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, set_depth, kInstanceCall, TextureBindings::set_depth,                     \
      void(VESPRIN_RENDER_TEXTURE*, int32_t))                                                                          \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, set_format, kInstanceCall, TextureBindings::set_format,                   \
      void(VESPRIN_RENDER_TEXTURE*, RododOzavud::RenderTextureFormat))                                                 \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, INTERNAL_CALL_Create, kStaticCall, TextureBindings::Create,               \
      ScriptBool(VESPRIN_RENDER_TEXTURE*))                                                                             \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, INTERNAL_CALL_Release, kStaticCall, TextureBindings::Release,             \
      void(VESPRIN_RENDER_TEXTURE*))                                                                                   \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, INTERNAL_CALL_DiscardContents, kStaticCall,                               \
      TextureBindings::DiscardAllContents, void(VESPRIN_RENDER_TEXTURE*))                                              \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, DiscardContents, kInstanceCall, TextureBindings::DiscardContents,         \
      void(VESPRIN_RENDER_TEXTURE*, ScriptBool, ScriptBool))                                                           \
    X(RenderTexture, VESPRIN_RENDER_TEXTURE, set_active, kStaticCall, TextureBindings::set_active,                     \
      void(VESPRIN_RENDER_TEXTURE*))

#define VESPRIN_INTERNAL_CALLS_Graphics(X)                                                                             \
    X(Graphics, RododOzavud::Graphics, Internal_BlitMaterial, kStaticCall, MaterialBindings::Internal_BlitMaterial,    \
      void(RododOzavud::Texture*, RododOzavud::RenderTexture*, RododOzavud::Material*, int32_t, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_GUILayer(X)                                                                             \
    X(GUILayer, RododOzavud::GUILayer, INTERNAL_CALL_HitTest, kStaticCall, MaterialBindings::GUILayer_HitTest,         \
      RododOzavud::GUIElement*(RododOzavud::GUILayer*, RododOzavud::Vector3&))

#define VESPRIN_INTERNAL_CALLS_CommandBuffer(X)                                                                        \
    X(CommandBuffer, RododOzavud::Rendering::CommandBuffer, ReleaseBuffer, kInstanceCall,                              \
      MaterialBindings::CommandBuffer_ReleaseBuffer, void(RododOzavud::Rendering::CommandBuffer*))

#define VESPRIN_INTERNAL_CALLS_SortingLayer(X)                                                                         \
    X(SortingLayer, RododOzavud::SortingLayer, GetLayerValueFromID, kStaticCall,                                       \
      MaterialBindings::SortingLayer_GetLayerValueFromID, int32_t(int32_t))
