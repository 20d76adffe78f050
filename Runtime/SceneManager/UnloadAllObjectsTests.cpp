#include "Runtime/SceneManager/UnloadAllObjects.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/SceneTestAssets.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;
int32_t gTextureID = 0;

using SceneTests::StandInTexture;

// A component that uses the texture while it is destroyed.
class TextureUser : public Component {
public:
    static constexpr int32_t kClassID = kMeshFilterClassID;
    TextureUser(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override {
        gEvents.push_back(FindObjectByInstanceID(gTextureID) != nullptr ? "user (texture alive)" : "user (no texture)");
    }
};

void Record(void* name, Object*, int32_t kind) {
    if (kind == kObjectEventWillDestroy) {
        gEvents.emplace_back(static_cast<const char*>(name));
    }
}

void AfterAssets() {
    gEvents.push_back(GetManagerFromTable(kPlayerSettings) != nullptr && GetManagerFromTable(kTimeManager) != nullptr
                          ? "after assets (managers alive)"
                          : "after assets (managers gone)");
}

TEST(UnloadAllObjectsAtShutdown, DestroysSceneObjectsThenKeptOnesThenAssetsThenManagersSlotZeroLast) {
    TestSupport::EnsureObjectModel();
    InitManagerTableClassIDs();
    TestSupport::ClassFactoryScope factories;
    factories.Add(kTexture2DClassID, &ProduceObjectOfClass<StandInTexture>);
    factories.Add(kMeshFilterClassID, &ProduceObjectOfClass<TextureUser>);
    gEvents.clear();

    auto make = [](int32_t classID, const char* name) {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        AddEvent(*object, &Record, const_cast<char*>(name));
        return object;
    };
    gTextureID = make(kTexture2DClassID, "texture")->GetInstanceID();
    Transform& scene = TestSupport::MakeGameObject("scene");
    scene.GetGameObject().AddComponentInternal(static_cast<Component*>(make(kMeshFilterClassID, "unused")));
    Transform& kept = TestSupport::MakeGameObject("kept");
    AddEvent(kept.GetGameObject(), &Record, const_cast<char*>("kept"));
    kept.GetGameObject().SetHideFlags(kept.GetGameObject().GetHideFlags() | 4); // the keep mark
    SetManagerInTable(kPlayerSettings, make(kPlayerSettingsClassID, "manager 0"));
    SetManagerInTable(kTimeManager, make(kTimeManagerClassID, "manager 7"));
    SetManagerInTable(kResourceManager, make(kResourceManagerClassID, "manager 12"));
    CallbackArray_Register(GetGlobalCallbacks().afterObjectCleanup, &AfterAssets);

    UnloadAllObjectsAtShutdown();
    CallbackArray_Unregister(GetGlobalCallbacks().afterObjectCleanup, &AfterAssets);

    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"unused", "user (texture alive)", "kept", "texture",
                                        "after assets (managers alive)", "manager 12", "manager 7", "manager 0"}));
    {
        Mutex::AutoLock lock(GetObjectRegistryLock());
        EXPECT_EQ(GetInstanceIDMap().Size(), 0u);
    }
    for (int32_t slot = 0; slot < kManagerCount; ++slot) {
        EXPECT_EQ(GetManagerFromTable(slot), nullptr) << slot;
    }
}

} // namespace
