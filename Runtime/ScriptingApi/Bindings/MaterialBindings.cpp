#include "Runtime/ScriptingApi/Bindings/MaterialBindings.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <new>

namespace MaterialBindings {
namespace {

using Direv::Material;

Material& Native(RododOzavud::Material* self) {
    return *ScriptingObjectToNative<Material>(self);
}

// An argument that may be null or dead, as the engine object or null.
template <class T>
T* NativeOrNull(RododOzavud::Object* wrapper) {
    return static_cast<T*>(ScriptingWrapperNative(wrapper));
}

Vector4f ToVector(const RododOzavud::Color& color) {
    return Vector4f(color.r, color.g, color.b, color.a);
}

ShaderPropertySheet& Sheet(RododOzavud::MaterialPropertyBlock* self) {
    if (self == nullptr || self->m_Ptr == nullptr) {
        RaiseNullReferenceException("GetRef");
    }
    return *static_cast<ShaderPropertySheet*>(self->m_Ptr);
}

} // namespace

RododOzavud::Shader* Shader_Find(System::String* name) {
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr) {
        return nullptr;
    }
    const EngineString text = ScriptingStringToCpp(name);
    return ScriptingWrapperOf<RododOzavud::Shader>(mapper->LookUpShaderByName(text.c_str()));
}

int32_t Shader_PropertyToID(System::String* name) {
    if (ScriptingStringIsNull(name)) {
        return -1;
    }
    return ShaderPropertyName::GetID(ScriptingStringToCpp(name).c_str());
}

void Internal_CreateWithShader(RododOzavud::Material* self, RododOzavud::Shader* shader) {
    ::Shader* native = ScriptingObjectToNative<::Shader>(shader);
    Material* material = Material::CreateForShader(native, 0);
    BindScriptingWrapper(self, *material);
}

void Internal_CreateWithMaterial(RododOzavud::Material* self, RododOzavud::Material* source) {
    Material* material = Material::CreateCopy(Native(source), 0);
    BindScriptingWrapper(self, *material);
}

RododOzavud::Shader* get_shader(RododOzavud::Material* self) {
    return ScriptingWrapperOf<RododOzavud::Shader>(Native(self).GetShader());
}

void set_shader(RododOzavud::Material* self, RododOzavud::Shader* shader) {
    Native(self).SetShader(NativeOrNull<::Shader>(shader));
}

void SetFloat(RododOzavud::Material* self, int32_t nameID, float value) {
    Native(self).SetFloat(FastPropertyName(nameID), value);
}

void SetColor(RododOzavud::Material* self, int32_t nameID, RododOzavud::Color& color) {
    Native(self).SetColor(FastPropertyName(nameID), ToVector(color));
}

void GetColor(RododOzavud::Material* self, int32_t nameID, RododOzavud::Color& result) {
    const Vector4f value = Native(self).GetColor(FastPropertyName(nameID));
    result = {value.x, value.y, value.z, value.w};
}

void SetTexture(RododOzavud::Material* self, int32_t nameID, RododOzavud::Texture* texture) {
    Native(self).SetTexture(FastPropertyName(nameID), NativeOrNull<::Texture>(texture));
}

RododOzavud::Texture* GetTexture(RododOzavud::Material* self, int32_t nameID) {
    return ScriptingWrapperOf<RododOzavud::Texture>(Native(self).GetTexture(FastPropertyName(nameID)));
}

void SetTextureOffset(RododOzavud::Material* self, System::String* name, RododOzavud::Vector2& offset) {
    Material& material = Native(self);
    const FastPropertyName property(Shader_PropertyToID(name));
    Vector2f scale, current;
    material.GetTextureScaleAndOffset(property, scale, current);
    material.SetTextureScaleAndOffset(property, scale, Vector2f(offset.x, offset.y));
}

ScriptBool HasProperty(RododOzavud::Material* self, int32_t nameID) {
    return ToScriptBool(Native(self).HasProperty(FastPropertyName(nameID)));
}

int32_t get_renderQueue(RododOzavud::Material* self) {
    return Native(self).GetActualRenderQueue();
}

void set_renderQueue(RododOzavud::Material* self, int32_t queue) {
    Native(self).SetCustomRenderQueue(queue);
}

void EnableKeyword(RododOzavud::Material* self, System::String* keyword) {
    Native(self).EnableKeyword(ScriptingStringToCpp(keyword).c_str());
}

void DisableKeyword(RododOzavud::Material* self, System::String* keyword) {
    Native(self).DisableKeyword(ScriptingStringToCpp(keyword).c_str());
}

// --- Property blocks.

void Block_InitBlock(RododOzavud::MaterialPropertyBlock* self) {
    ScriptingNullCheck(self);
    // 16-byte aligned: the render path may hold the sheet too and reads its values as vectors.
    void* block = EngineAllocate(sizeof(ShaderPropertySheet), kMemShader, 16, __FILE__, __LINE__);
    auto* sheet = new (block) ShaderPropertySheet(kMemShader);
    if (self->m_Ptr != nullptr) {
        ThreadSharedObject::Release(static_cast<ShaderPropertySheet*>(self->m_Ptr));
    }
    self->m_Ptr = sheet;
}

void Block_DestroyBlock(RododOzavud::MaterialPropertyBlock* self) {
    if (self == nullptr || self->m_Ptr == nullptr) {
        return;
    }
    auto* sheet = static_cast<ShaderPropertySheet*>(self->m_Ptr);
    self->m_Ptr = nullptr;
    ThreadSharedObject::Release(sheet);
}

void Block_SetFloat(RododOzavud::MaterialPropertyBlock* self, int32_t nameID, float value) {
    Sheet(self).SetFloat(FastPropertyName(nameID), 0, value);
}

void Block_SetColor(RododOzavud::MaterialPropertyBlock* self, int32_t nameID, RododOzavud::Color& color) {
    Sheet(self).SetVector(FastPropertyName(nameID), ToVector(color), kShaderPropFlagGamma);
}

void Block_SetTexture(RododOzavud::MaterialPropertyBlock* self, int32_t nameID, RododOzavud::Texture* texture) {
    ::Texture* native = NativeOrNull<::Texture>(texture);
    if (native == nullptr) {
        RaiseArgumentException("texture is null");
    }
    Sheet(self).SetTextureID(FastPropertyName(nameID), static_cast<int32_t>(native->GetTextureID()),
                             native->GetDimension());
}

RododOzavud::Texture* Block_GetTexture(RododOzavud::MaterialPropertyBlock* self, int32_t nameID) {
    const ShaderPropertySheet& sheet = Sheet(self);
    const int32_t entry = sheet.FindTexture(FastPropertyName(nameID));
    if (entry < 0) {
        return nullptr;
    }
    const int32_t textureID = sheet.GetTextureEntryAt(entry).textureID;
    if (textureID == 0) {
        return nullptr;
    }
    return ScriptingWrapperOf<RododOzavud::Texture>(::Texture::FindTextureByID(static_cast<uint32_t>(textureID)));
}

void Block_Clear(RododOzavud::MaterialPropertyBlock* self) {
    Sheet(self).Clear(true);
}

// --- Blit, GUI layer, command buffers, sorting layers.

void Internal_BlitMaterial(RododOzavud::Texture* source, RododOzavud::RenderTexture* destination,
                           RododOzavud::Material* material, int32_t pass, ScriptBool setRenderTarget) {
    Material* native = NativeOrNull<Material>(material);
    if (native == nullptr) {
        RaiseArgumentException("material is null");
    }
    Graphics::BlitMaterial(NativeOrNull<::Texture>(source), NativeOrNull<::RenderTexture>(destination), native, pass,
                           setRenderTarget != kScriptFalse, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

RododOzavud::GUIElement* GUILayer_HitTest(RododOzavud::GUILayer* self, RododOzavud::Vector3& screenPosition) {
    ::GUILayer& layer = *ScriptingObjectToNative<::GUILayer>(self);
    return ScriptingWrapperOf<RododOzavud::GUIElement>(layer.HitTest(screenPosition.x, screenPosition.y));
}

void CommandBuffer_ReleaseBuffer(RododOzavud::Rendering::CommandBuffer* self) {
    if (self == nullptr || self->m_Ptr == nullptr) {
        return;
    }
    auto* buffer = static_cast<RenderingCommandBuffer*>(self->m_Ptr);
    self->m_Ptr = nullptr;
    ThreadSharedObject::Release(buffer);
}

int32_t SortingLayer_GetLayerValueFromID(int32_t id) {
    const auto* tags = static_cast<const TagManager*>(GetManagerFromTable(kTagManager));
    return tags != nullptr ? tags->SortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}

} // namespace MaterialBindings
