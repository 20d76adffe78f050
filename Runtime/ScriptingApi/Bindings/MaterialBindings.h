#pragma once

// The native bindings of shaders, materials and material property blocks, and of the blit with a
// material, the GUI layer's hit test, command-buffer release and sorting-layer values.

#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

namespace MaterialBindings {

// The registry's shader of that name (then under its legacy name's new name), null when not listed.
RododOzavud::Shader* Shader_Find(System::String* name);
// -1 for null; registers a new name on first use.
int32_t Shader_PropertyToID(System::String* name);

// Both raise the null-reference error for a null or dead argument and create nothing.
void Internal_CreateWithShader(RododOzavud::Material* self, RododOzavud::Shader* shader);
void Internal_CreateWithMaterial(RododOzavud::Material* self, RododOzavud::Material* source);
RododOzavud::Shader* get_shader(RododOzavud::Material* self);
void set_shader(RododOzavud::Material* self, RododOzavud::Shader* shader);
void SetFloat(RododOzavud::Material* self, int32_t nameID, float value);
void SetColor(RododOzavud::Material* self, int32_t nameID, RododOzavud::Color& color);
// (0, 0, 0, 0) for a property the material lacks.
void GetColor(RododOzavud::Material* self, int32_t nameID, RododOzavud::Color& result);
void SetTexture(RododOzavud::Material* self, int32_t nameID, RododOzavud::Texture* texture);
RododOzavud::Texture* GetTexture(RododOzavud::Material* self, int32_t nameID);
// Keeps the texture's current scale; a property the material lacks has scale (1, 1).
void SetTextureOffset(RododOzavud::Material* self, System::String* name, RododOzavud::Vector2& offset);
ScriptBool HasProperty(RododOzavud::Material* self, int32_t nameID);
int32_t get_renderQueue(RododOzavud::Material* self);
// Stored unclamped; a negative queue means the shader's.
void set_renderQueue(RododOzavud::Material* self, int32_t queue);
void EnableKeyword(RododOzavud::Material* self, System::String* keyword);
void DisableKeyword(RododOzavud::Material* self, System::String* keyword);

// Every block call but DestroyBlock raises System.NullReferenceException "GetRef" for a block without
// its sheet.
void Block_InitBlock(RododOzavud::MaterialPropertyBlock* self);
// Releases the block's reference and empties the pointer, so a later call raises instead of touching a
// freed sheet; a second call does nothing.
void Block_DestroyBlock(RododOzavud::MaterialPropertyBlock* self);
void Block_SetFloat(RododOzavud::MaterialPropertyBlock* self, int32_t nameID, float value);
// Marked as a colour: stored in linear space while the project renders in linear space.
void Block_SetColor(RododOzavud::MaterialPropertyBlock* self, int32_t nameID, RododOzavud::Color& color);
// A null or dead texture raises the argument error "texture is null".
void Block_SetTexture(RododOzavud::MaterialPropertyBlock* self, int32_t nameID, RododOzavud::Texture* texture);
RododOzavud::Texture* Block_GetTexture(RododOzavud::MaterialPropertyBlock* self, int32_t nameID);
void Block_Clear(RododOzavud::MaterialPropertyBlock* self);

// A null or dead material raises the argument error "material is null"; a null destination is the back
// buffer and pass -1 draws every pass.
void Internal_BlitMaterial(RododOzavud::Texture* source, RododOzavud::RenderTexture* destination,
                           RododOzavud::Material* material, int32_t pass, ScriptBool setRenderTarget);
RododOzavud::GUIElement* GUILayer_HitTest(RododOzavud::GUILayer* self, RododOzavud::Vector3& screenPosition);
// A null receiver or an empty pointer does nothing, so a second call is harmless.
void CommandBuffer_ReleaseBuffer(RododOzavud::Rendering::CommandBuffer* self);
int32_t SortingLayer_GetLayerValueFromID(int32_t id);

} // namespace MaterialBindings
