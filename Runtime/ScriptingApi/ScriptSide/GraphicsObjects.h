#pragma once

// The script classes of shaders, materials, render textures, the GUI layer and its elements, and the two
// classes that own a native block (property blocks and command buffers); Texture and Texture2D are the
// loading API's. Their script-facing members beyond the internal calls are the graphics API's; here they
// are what the engine's wrappers and the bindings need.

#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// The engine's identifiers, passed through unchanged.
enum TextureFormat : int32_t {};
enum RenderTextureFormat : int32_t {};
enum RenderTextureReadWrite : int32_t {};

class Shader : public Object {
    SCRIPT_OBJECT(Shader, Object)
};

class Material : public Object {
    SCRIPT_OBJECT(Material, Object)
};

class RenderTexture : public Texture {
    SCRIPT_OBJECT(RenderTexture, Texture)
};

class GUIElement : public Behaviour {
    SCRIPT_OBJECT(GUIElement, Behaviour)
};

class GUILayer : public Behaviour {
    SCRIPT_OBJECT(GUILayer, Behaviour)
};

// Owns one reference of a native property sheet; the finaliser gives it back.
class MaterialPropertyBlock final : public System::Object {
    SCRIPT_OBJECT(MaterialPropertyBlock, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_Ptr = nullptr; // the ShaderPropertySheet; null once destroyed

    void Construct();
    void Finalize() override;
};

namespace Rendering {

// Owns one reference of a native command buffer; the finaliser gives it back.
class CommandBuffer final : public System::Object {
    SCRIPT_OBJECT(CommandBuffer, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_Ptr = nullptr; // the RenderingCommandBuffer; null once released

    void Finalize() override;
};

} // namespace Rendering

void RegisterGraphicsObjectClasses(ScriptImage* engine);

} // namespace RododOzavud
