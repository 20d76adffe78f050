#pragma once

#include "Runtime/Player/ModuleInterfaces.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace TestSupport {

// An animation module that knows one skeleton per animator as a list of bone name hashes (the index in the
// list is the skeleton index), keeps one job fence per animator and publishes a skin-matrix job that
// writes, for each bone, a translation by (skeleton index, root skeleton index, mode). Installed as the
// animation module while alive; bindings are only counted.
class RecordingAnimationModule : public IAnimation {
public:
    std::map<const Component*, std::vector<uint32_t>> skeletons;
    std::map<const Component*, JobFence> fences;
    int32_t mapCalls = 0;
    int32_t bindingRegistrations = 0;
    bool publishJobFunction = true;
    static inline std::atomic<int32_t> jobsRun{0};

    RecordingAnimationModule() {
        jobsRun = 0;
        SetAnimationModule(this);
    }
    ~RecordingAnimationModule() override { SetAnimationModule(nullptr); }
    RecordingAnimationModule(const RecordingAnimationModule&) = delete;
    RecordingAnimationModule& operator=(const RecordingAnimationModule&) = delete;

    void RegisterAnimationBinding(int32_t, int32_t, IAnimationBinding*) override { ++bindingRegistrations; }

    bool MapBoneHashesToSkeleton(Component& animator, const uint32_t* hashes, int32_t count,
                                 int32_t* skeletonIndices) override {
        ++mapCalls;
        auto found = skeletons.find(&animator);
        if (found == skeletons.end()) {
            return false;
        }
        const std::vector<uint32_t>& bones = found->second;
        for (int32_t i = 0; i < count; ++i) {
            int32_t index = -1;
            for (size_t b = 0; b < bones.size(); ++b) {
                if (bones[b] == hashes[i]) {
                    index = static_cast<int32_t>(b);
                    break;
                }
            }
            if (index < 0) {
                return false;
            }
            skeletonIndices[i] = index;
        }
        return true;
    }

    JobFence* GetAnimatorJobFence(Component& animator) override {
        if (skeletons.find(&animator) == skeletons.end()) {
            return nullptr;
        }
        return &fences[&animator];
    }

    JobFunc GetSkinMatrixJobFunction() override { return publishJobFunction ? &WriteSkinMatrices : nullptr; }

    static void WriteSkinMatrices(void* userData) {
        const SkinMatrixJobData& data = *static_cast<const SkinMatrixJobData*>(userData);
        for (int32_t i = 0; i < data.count; ++i) {
            data.destination[i].SetTranslate(Vector3f{static_cast<float>(data.skeletonIndices[i]),
                                                      static_cast<float>(data.rootSkeletonIndex),
                                                      static_cast<float>(data.mode)});
        }
        ++jobsRun;
    }
};

// A 3D physics module that records the cloth hand-overs (the positions copied out of their stride) and
// answers the bounds set for each cloth. Installed as the physics module while alive.
class RecordingClothPhysics : public IPhysics {
public:
    struct ClothUpdate {
        void* cloth;
        std::vector<Vector3f> positions;
        bool hasNormals;
        bool hasTangents;
        int32_t stride;
        bool firstUpdate;
    };
    std::vector<ClothUpdate> updates;
    std::map<const void*, AABB> bounds;
    // How many positions each hand-over copies (the tests know their vertex counts).
    int32_t vertexCount = 0;

    RecordingClothPhysics() { SetPhysicsModule(this); }
    ~RecordingClothPhysics() override { SetPhysicsModule(nullptr); }
    RecordingClothPhysics(const RecordingClothPhysics&) = delete;
    RecordingClothPhysics& operator=(const RecordingClothPhysics&) = delete;

    void* CookCollisionMesh(Mesh&, int32_t) override { return nullptr; }
    void ReleaseCookedMesh(void*) override {}
    void ReleaseCookedMeshSecond(void*) override {}
    void SetRigidbodyState(Component&, const RigidbodyState&) override {}
    void GetRigidbodyState(Component&, RigidbodyState&) override {}
    ScriptingObjectPtr ConvertCollisionToScript(void*) override { return nullptr; }

    void UpdateClothVertices(void* cloth, const void* positions, const void* normals, const void* tangents,
                             int32_t stride, bool firstUpdate) override {
        ClothUpdate update{cloth, {}, normals != nullptr, tangents != nullptr, stride, firstUpdate};
        const uint8_t* bytes = static_cast<const uint8_t*>(positions);
        for (int32_t i = 0; i < vertexCount; ++i) {
            Vector3f position;
            std::memcpy(&position, bytes + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof position);
            update.positions.push_back(position);
        }
        updates.push_back(std::move(update));
    }
    AABB GetClothWorldBounds(void* cloth) override {
        auto found = bounds.find(cloth);
        return found == bounds.end() ? AABB{} : found->second;
    }
};

} // namespace TestSupport
