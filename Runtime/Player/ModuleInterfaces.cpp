#include "Runtime/Player/ModuleInterfaces.h"

#include <cmath>

namespace {
IPhysics* gPhysics = nullptr;
IPhysics2D* gPhysics2D = nullptr;
IRaycast* gRaycast = nullptr;
IAnimation* gAnimation = nullptr;
IAnimationStateNetworkProvider* gAnimationStateNetworkProvider = nullptr;
IParticleSystem* gParticleSystem = nullptr;
ITextRendering* gTextRendering = nullptr;
IIMGUI* gIMGUI = nullptr;
IEnlighten* gGlobalIllumination = nullptr;
} // namespace

IPhysics* GetPhysicsModule() {
    return gPhysics;
}
void SetPhysicsModule(IPhysics* module) {
    gPhysics = module;
}
IPhysics2D* GetPhysics2DModule() {
    return gPhysics2D;
}
void SetPhysics2DModule(IPhysics2D* module) {
    gPhysics2D = module;
}
IRaycast* GetRaycastInterface() {
    return gRaycast;
}
void SetRaycastInterface(IRaycast* module) {
    gRaycast = module;
}
IAnimation* GetAnimationModule() {
    return gAnimation;
}
void SetAnimationModule(IAnimation* module) {
    gAnimation = module;
}
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider() {
    return gAnimationStateNetworkProvider;
}
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module) {
    gAnimationStateNetworkProvider = module;
}
IParticleSystem* GetParticleSystemModule() {
    return gParticleSystem;
}
void SetParticleSystemModule(IParticleSystem* module) {
    gParticleSystem = module;
}
ITextRendering* GetTextRenderingModule() {
    return gTextRendering;
}
void SetTextRenderingModule(ITextRendering* module) {
    gTextRendering = module;
}
IIMGUI* GetIMGUIModule() {
    return gIMGUI;
}
void SetIMGUIModule(IIMGUI* module) {
    gIMGUI = module;
}
IEnlighten* GetGlobalIlluminationModule() {
    return gGlobalIllumination;
}
void SetGlobalIlluminationModule(IEnlighten* module) {
    gGlobalIllumination = module;
}

IOptionalHook* GetOptionalPauseHook() {
    return nullptr;
}
IOptionalHook* GetOptionalLightingHook() {
    return nullptr;
}
IOptionalHook* GetOptionalPlayerHook() {
    return nullptr;
}
IOptionalHook* GetOptionalCullingHook() {
    return nullptr;
}
IOptionalHook* GetOptionalFrameHook() {
    return nullptr;
}
IOptionalHook* GetOptionalDisplayDevice() {
    return nullptr;
}

int32_t FilterPauseRequest(int32_t requested) {
    return requested;
}

MinMaxBox SegmentBatchBounds(const RaycastSegment* segments, size_t count) {
    MinMaxBox box = MinMaxBox::Inverted();
    for (size_t i = 0; i < count; ++i) {
        box.Encapsulate(segments[i].start);
        box.Encapsulate(segments[i].end);
    }
    return box;
}

bool SegmentTouchesAnyBox(const RaycastSegment& segment, const AABB* boxes, size_t count) {
    Vector3f half = (segment.end - segment.start) * 0.5f;
    Vector3f center = segment.start + half;
    for (size_t i = 0; i < count; ++i) {
        bool overlaps = true;
        for (int axis = 0; axis < 3 && overlaps; ++axis) {
            overlaps =
                std::fabs(center[axis] - boxes[i].m_Center[axis]) <= std::fabs(half[axis]) + boxes[i].m_Extent[axis];
        }
        if (overlaps) {
            return true;
        }
    }
    return false;
}

void MeshCollisionCache::Create(Mesh& mesh, uint32_t meshFlags) {
    IPhysics* physics = GetPhysicsModule();
    if (physics == nullptr) {
        return;
    }
    if ((meshFlags & kWantsFirst) && m_Cooked[0] == nullptr) {
        m_Cooked[0] = physics->CookCollisionMesh(mesh, 0);
    }
    if ((meshFlags & kWantsSecond) && m_Cooked[1] == nullptr) {
        m_Cooked[1] = physics->CookCollisionMesh(mesh, 1);
    }
}

void MeshCollisionCache::Release() {
    IPhysics* physics = GetPhysicsModule();
    if (m_Cooked[0] != nullptr) {
        if (physics != nullptr) {
            physics->ReleaseCookedMesh(m_Cooked[0]);
        }
        m_Cooked[0] = nullptr;
    }
    if (m_Cooked[1] != nullptr) {
        if (physics != nullptr) {
            physics->ReleaseCookedMeshSecond(m_Cooked[1]);
        }
        m_Cooked[1] = nullptr;
    }
}

void MeshCollisionCache::Adopt(int32_t kind, void* cooked) {
    void*& slot = m_Cooked[kind == 0 ? 0 : 1];
    if (slot != nullptr && slot != cooked) {
        if (IPhysics* physics = GetPhysicsModule()) {
            kind == 0 ? physics->ReleaseCookedMesh(slot) : physics->ReleaseCookedMeshSecond(slot);
        }
    }
    slot = cooked;
}

void MeshCollisionCache::MeshChanged() {
    if (m_Cooked[0] != nullptr || m_Cooked[1] != nullptr) {
        m_Dirty = true;
    }
}
