#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Component;
class Mesh;
class ScriptClass;
class SharedMeshData;
struct BehaviourListNode;

// A rigidbody's network state, in wire order.
struct RigidbodyState {
    Vector3f position;
    Quaternionf rotation; // x y z w
    Vector3f velocity;
    Vector3f angularVelocity;
};

// One legacy animation state's network record; the state keeps its time as a double, narrowed here.
struct AnimationStateNetworkRecord {
    bool enabled;
    float weight;
    float time;
};

// Interfaces of the optional modules. Each module fills its slot in its start-up hook and clears it
// (freeing its object) in its shut-down hook; readers treat an empty slot as an absent module. Slots are
// written on the main thread only, before and after the frames run.
class IPhysics {
public:
    virtual ~IPhysics() = default;
    // Cooks the mesh's collision data; kind 0 convex-ready triangles, kind 1 the second form. May be null.
    virtual void* CookCollisionMesh(Mesh& mesh, int32_t kind) = 0;
    virtual void ReleaseCookedMesh(void* cooked) = 0;
    virtual void ReleaseCookedMeshSecond(void* cooked) = 0;
    // Wraps baked bytes from a file and asks the physics kit for a convex (true) or triangle mesh; the
    // handle goes into the mesh's collision data. Null when the kit refuses them.
    virtual void* CreateCollisionMeshFromCooked(bool /*convex*/, const uint8_t* /*bytes*/, size_t /*length*/) {
        return nullptr;
    }
    // The network state of the rigidbody component: position, then rotation (one not of unit length
    // is refused with "Rotation quaternions must be unit length."), velocity, angular velocity.
    virtual void SetRigidbodyState(Component& rigidbody, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Component& rigidbody, RigidbodyState& state) = 0;
    // The script Collision object passed to collision messages, made from the module's native collision.
    virtual ScriptingObjectPtr ConvertCollisionToScript(void* collision) = 0;
    // Feeds a skinned renderer's cloth (the module's handle the renderer holds) its skinned vertices:
    // strided by `stride` bytes; normals and tangents may be null. `firstUpdate` marks the hand-over
    // right after the cloth was attached.
    virtual void UpdateClothVertices(void* /*cloth*/, const void* /*positions*/, const void* /*normals*/,
                                     const void* /*tangents*/, int32_t /*stride*/, bool /*firstUpdate*/) {}
    // The cloth's world bounds after its step (centre and extent).
    virtual AABB GetClothWorldBounds(void* /*cloth*/) { return AABB{}; }
};
// The first hit of a physics ray cast; the hit object's game object is the collider's.
struct PhysicsRaycastHit {
    Vector3f point{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    Component* collider = nullptr;
};
class IPhysics2D {
public:
    virtual ~IPhysics2D() = default;
    // The script Collision2D object passed to 2D collision messages.
    virtual ScriptingObjectPtr CreateCollision2DScriptObject(void* collision) = 0;
    // The first collider on the layers of the mask along the ray (unit direction) within the distance;
    // false when nothing is hit. Main thread.
    virtual bool Raycast(const Vector3f& /*origin*/, const Vector3f& /*direction*/, float /*maxDistance*/,
                         uint32_t /*layerMask*/, PhysicsRaycastHit& /*hit*/) {
        return false;
    }
};
class IRaycast {
public:
    virtual ~IRaycast() = default;
    // Whether anything on the layers of the mask lies along the ray (unit direction) within the distance.
    // Called from jobs: thread-safe.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                         uint32_t layerMask) const = 0;
    // The first hit, triggers counted by the trigger interaction (0 the physics setting, 1 ignore,
    // 2 collide); false when nothing is hit. Main thread.
    virtual bool RaycastClosest(const Vector3f& /*origin*/, const Vector3f& /*direction*/, float /*maxDistance*/,
                                uint32_t /*layerMask*/, int32_t /*triggerInteraction*/,
                                PhysicsRaycastHit& /*hit*/) const {
        return false;
    }
};
// A curve bound to its target: the object of the binding's class and the binding's 32-bit attribute.
struct BoundCurve {
    Object* target = nullptr;
    uint32_t attribute = 0;
};
// What a binding makes of a curve's attribute path before any target is known.
struct GenericBinding {
    uint32_t attribute = 0;
};
// Lets animation clips drive what a plain serialized number cannot express for an engine class (by
// binding kind). Operations in the order the animation runtime calls them.
class IAnimationBinding {
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& curve) const = 0;
    virtual void SetFloatValue(const BoundCurve& curve, float value) const = 0;
    // Object-reference curves; instance identifiers.
    virtual void SetPPtrValue(const BoundCurve& curve, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& curve) const = 0;
    // Whether the path names something this binding animates (for an object-reference curve when the
    // flag is set); writes the generic attribute.
    virtual bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const = 0;
    // Writes the attribute the bound curve carries; the animated value's type: a class ID for object
    // references, 100001 for bools, 100002 for floats.
    virtual int32_t BindValueType(const BoundCurve& curve, const GenericBinding& generic,
                                  uint32_t& attribute) const = 0;
    // A serialized property path of the target object as an attribute name, and a generic binding as its
    // serialized path; "" for what the binding does not understand. The text stays valid until the next
    // call on the same thread.
    virtual const char* GetAttributeName(Object* /*target*/, const char* /*serializedPath*/) const { return ""; }
    virtual const char* GetSerializedPath(const GenericBinding& /*binding*/) const { return ""; }
};
// The data of the module's skin-matrix job. With mesh data it writes `count` root-relative skin matrices
// that include the mesh's bind poses; in mode 1 without mesh data it writes the bones' world matrices.
struct SkinMatrixJobData {
    Component* animator = nullptr;
    const int32_t* skeletonIndices = nullptr;
    int32_t rootSkeletonIndex = -1;
    int32_t count = 0;
    const SharedMeshData* meshData = nullptr;
    uint8_t mode = 0;
    Matrix4x4f* destination = nullptr;
};
class IAnimation {
public:
    virtual ~IAnimation() = default;
    // The binding (owned by the caller; null removes it) for curves of the class and binding kind.
    virtual void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;
    // Writes the skeleton index of each bone name hash of the animator's skeleton; false when the
    // animator has no skeleton or a hash is not in it.
    virtual bool MapBoneHashesToSkeleton(Component& /*animator*/, const uint32_t* /*hashes*/, int32_t /*count*/,
                                         int32_t* /*skeletonIndices*/) {
        return false;
    }
    // The fence of the animator's own job; callers may overwrite it with a later fence so that whatever
    // waits for the animator also waits for theirs. Null for an animator the module does not know.
    virtual JobFence* GetAnimatorJobFence(Component& /*animator*/) { return nullptr; }
    // The skin-matrix job function (its data a SkinMatrixJobData); null when the module has none.
    virtual JobFunc GetSkinMatrixJobFunction() { return nullptr; }
};
// The legacy Animation component's states as the network state exchanges them, in the component's
// state order.
class IAnimationStateNetworkProvider {
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // The number of states, after making sure they are built.
    virtual int32_t GetStateCount(Component& animation) = 0;
    // Writes enabled flag, weight and time of the first count states.
    virtual void GetStates(Component& animation, AnimationStateNetworkRecord* records, int32_t count) = 0;
    // Per state: the enabled setter, the weight as it is, the time setter.
    virtual void SetStates(Component& animation, const AnimationStateNetworkRecord* records, int32_t count) = 0;
};
class IParticleSystem {
public:
    virtual ~IParticleSystem() = default;
};
class ITextRendering {
public:
    virtual ~ITextRendering() = default;
};
// A behaviour's state between immediate-mode GUI passes: the module's records, owned by the behaviour.
struct ObjectGUIState {
    dynamic_array<void*> records;
};
class IIMGUI {
public:
    virtual ~IIMGUI() = default;
    // Runs one OnGUI pass of the behaviour (method is its script method) and answers the module's result.
    virtual int32_t DoGUI(int32_t layout, ObjectGUIState& state, int32_t first, int32_t second, void* method,
                          int32_t instanceID) = 0;
    // The behaviour's GUI list node joins the module's list; the behaviour unlinks it when it leaves.
    virtual void AddToGUIList(BehaviourListNode& node) = 0;
    // The value a behaviour of that script class keeps as its GUI class value.
    virtual int32_t GetGUIClassValue(void* scriptClass) = 0;
    // The script class GUIStyle as the module knows it; null when it has none (then no script field is
    // taken for a style).
    virtual ScriptClass* GetGUIStyleClass() { return nullptr; }
};
class IEnlighten {
public:
    virtual ~IEnlighten() = default;
};

// Setters store the pointer without freeing the previous object.
IPhysics* GetPhysicsModule();
void SetPhysicsModule(IPhysics* module);
IPhysics2D* GetPhysics2DModule();
void SetPhysics2DModule(IPhysics2D* module);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* module);
IAnimation* GetAnimationModule();
void SetAnimationModule(IAnimation* module);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IParticleSystem* GetParticleSystemModule();
void SetParticleSystemModule(IParticleSystem* module);
ITextRendering* GetTextRenderingModule();
void SetTextRenderingModule(ITextRendering* module);
IIMGUI* GetIMGUIModule();
void SetIMGUIModule(IIMGUI* module);
IEnlighten* GetGlobalIlluminationModule();
void SetGlobalIlluminationModule(IEnlighten* module);

// Hooks nothing in this engine sets; every reader skips the step that would use them.
class IOptionalHook;
IOptionalHook* GetOptionalPauseHook();
IOptionalHook* GetOptionalLightingHook();
IOptionalHook* GetOptionalPlayerHook();
IOptionalHook* GetOptionalCullingHook();
IOptionalHook* GetOptionalFrameHook();
IOptionalHook* GetOptionalDisplayDevice();

// The pause state to apply; unchanged without an optional display device.
int32_t FilterPauseRequest(int32_t requested);

// A segment of the raycast module's batched cast.
struct RaycastSegment {
    Vector3f start;
    Vector3f end;
    float extra[2]; // read by the caster only
};

// Bounds of every start and end point; an empty batch gives the inverted box (+inf, -inf).
MinMaxBox SegmentBatchBounds(const RaycastSegment* segments, size_t count);
// True at the first box that overlaps the segment's box on all three axes (touching counts).
bool SegmentTouchesAnyBox(const RaycastSegment& segment, const AABB* boxes, size_t count);

// A mesh's cooked collision meshes, made on demand through the 3D physics interface.
class MeshCollisionCache {
public:
    // Mesh flag bits asking for each cooked form.
    static constexpr uint32_t kWantsFirst = 4;
    static constexpr uint32_t kWantsSecond = 2;

    MeshCollisionCache() = default;
    ~MeshCollisionCache() { Release(); }
    MeshCollisionCache(const MeshCollisionCache&) = delete;
    MeshCollisionCache& operator=(const MeshCollisionCache&) = delete;

    // The mesh's after-load step on the loading thread.
    void Create(Mesh& mesh, uint32_t meshFlags);
    void Release();
    // A change of the mesh.
    void MeshChanged();

    // Keeps a mesh made from baked bytes (kind 0 triangles, 1 convex), releasing the one it replaces.
    void Adopt(int32_t kind, void* cooked);

    void* GetFirst() const { return m_Cooked[0]; }
    void* GetSecond() const { return m_Cooked[1]; }
    bool IsDirty() const { return m_Dirty; }

private:
    void* m_Cooked[2] = {nullptr, nullptr};
    bool m_Dirty = false;
};
