#pragma once

// The script classes of renderers, mesh filters, meshes, sprites, the sprite data utility and culling
// groups: what the engine needs to hand these objects to scripts and to reach their native bindings. Their
// script-facing properties sit above these classes.

#include "Platform/ScriptRuntime/System/Object.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"

#include <cstddef>
#include <cstdint>

class ScriptImage;

namespace RododOzavud {

enum SkinQuality : int32_t {
    kSkinQualityAuto = 0,
    kSkinQualityBone1 = 1,
    kSkinQualityBone2 = 2,
    kSkinQualityBone4 = 4
};
enum SpriteMeshType : int32_t { kSpriteMeshFullRect = 0, kSpriteMeshTight = 1 };

class Renderer : public Component {
    SCRIPT_OBJECT(Renderer, Component)
};

class MeshRenderer final : public Renderer {
    SCRIPT_OBJECT(MeshRenderer, Renderer)
};

class SkinnedMeshRenderer final : public Renderer {
    SCRIPT_OBJECT(SkinnedMeshRenderer, Renderer)
};

class SpriteRenderer final : public Renderer {
    SCRIPT_OBJECT(SpriteRenderer, Renderer)
};

class MeshFilter final : public Component {
    SCRIPT_OBJECT(MeshFilter, Component)
};

class Mesh final : public Object {
    SCRIPT_OBJECT(Mesh, Object)

public:
    // The script constructor: an engine mesh bound to this wrapper ("Internal_Create").
    void Construct();
};

class Sprite final : public Object {
    SCRIPT_OBJECT(Sprite, Object)
};

// Owns its native culling group, which must be disposed on the main thread.
class CullingGroup final : public System::Object {
    SCRIPT_OBJECT(CullingGroup, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_NativeHandle = nullptr;
    static constexpr size_t kNativeHandleOffset = 16;

    void Dispose();
    // A group still owning its native part reports the missed disposal ("FinalizerFailure"), then the base
    // finaliser runs; an error of the call is logged afterwards.
    void Finalize() override;
};

namespace Sprites {
class DataUtility final : public System::Object {
    SCRIPT_OBJECT(DataUtility, System::Object)
};
} // namespace Sprites

void RegisterRendererClasses(ScriptImage* engine);

} // namespace RododOzavud

static_assert(offsetof(RododOzavud::CullingGroup, m_NativeHandle) == RododOzavud::CullingGroup::kNativeHandleOffset);
