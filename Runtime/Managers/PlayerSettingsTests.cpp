#include "Runtime/Managers/PlayerSettings.h"

#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// A file from before the identifiers were renamed.
struct OldNames {
    EngineString bundle{"com.example.old"};
    bool hwStatistics = false;
    int32_t renderingPath = 7;
    int32_t colorSpace = -2;
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(renderingPath, "m_RenderingPath");
        transfer.Transfer(colorSpace, "m_ActiveColorSpace");
        transfer.Transfer(hwStatistics, "enableHWStatistics");
        transfer.Align();
        transfer.Transfer(bundle, "iPhoneBundleIdentifier");
    }
};

} // namespace

TEST(PlayerSettings, WritesAndReadsBackEveryField) {
    auto source = MakeObject<PlayerSettings>();
    source->companyName = "Direv";
    source->cursorHotspot = Vector2f(3, 4);
    source->defaultScreenHeightWeb = 123;
    source->handheldReserved[2] = true;
    source->consoleReservedValues[1] = 9;
    source->xboxSpeechDB = 0xFFFFFFF0u;
    source->psp2AcquireBGM = false;
    source->m_SupportedAspectRatios.ratio16x10 = false;
    source->preloadedAssets.push_back(PPtr<Object>(-12));
    source->organizationId = "org";
    source->cloudEnabled = true;

    auto binary = MakeObject<PlayerSettings>();
    ASSERT_TRUE(CopyThroughStream(*source, *binary));
    StoredData stored = StoreObject(*source);
    EXPECT_EQ(stored.tree.Root().Node().version, 8);
    auto tolerant = MakeObject<PlayerSettings>();
    ASSERT_TRUE(ReadObjectTolerant(*tolerant, stored));
    for (PlayerSettings* back : {binary.get(), tolerant.get()}) {
        EXPECT_EQ(back->companyName, "Direv");
        EXPECT_EQ(back->cursorHotspot, Vector2f(3, 4));
        EXPECT_EQ(back->defaultScreenHeightWeb, 123);
        EXPECT_TRUE(back->handheldReserved[2]);
        EXPECT_EQ(back->consoleReservedValues[1], 9);
        EXPECT_EQ(back->xboxSpeechDB, 0xFFFFFFF0u);
        EXPECT_FALSE(back->psp2AcquireBGM);
        EXPECT_FALSE(back->m_SupportedAspectRatios.ratio16x10);
        EXPECT_TRUE(back->m_SupportedAspectRatios.ratio16x9);
        ASSERT_EQ(back->preloadedAssets.size(), 1u);
        EXPECT_EQ(back->preloadedAssets[0].GetInstanceID(), -12);
        EXPECT_EQ(back->organizationId, "org");
        EXPECT_TRUE(back->cloudEnabled);
        EXPECT_EQ(back->bundleIdentifier, "com.Company.ProductName");
    }
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "defaultCursor").TypeName(), "PPtr<Texture2D>");
    EXPECT_EQ(FindTypeTreeNode(stored.tree.Root(), "cursorHotspot").Node().metaFlags & 0x200000u, 0x200000u);
}

TEST(PlayerSettings, OldFieldNamesFillTheCurrentOnesAndConsistencyClamps) {
    OldNames old;
    StoredData stored = StoreStructure(old, "PlayerSettings");
    auto settings = MakeObject<PlayerSettings>();
    ASSERT_TRUE(ReadObjectTolerant(*settings, stored));
    EXPECT_EQ(settings->bundleIdentifier, "com.example.old");
    EXPECT_FALSE(settings->submitAnalytics);
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_RenderingPath, 3);
    EXPECT_EQ(settings->m_ActiveColorSpace, 0);

    settings->Reset();
    EXPECT_EQ(settings->bundleIdentifier, "com.Company.ProductName");
    EXPECT_TRUE(settings->submitAnalytics);
    EXPECT_TRUE(settings->consoleReservedFlags[5]);
}

TEST(PlayerSettings, OrientationsAndColorSpace) {
    auto settings = MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
    settings->allowedAutorotateToLandscapeRight = false;
    EXPECT_TRUE(settings->IsOrientationAllowed(0));
    EXPECT_FALSE(settings->IsOrientationAllowed(2));
    {
        LogCapture log;
        EXPECT_FALSE(settings->IsOrientationAllowed(4));
        EXPECT_TRUE(log.Has("orientation out of range"));
    }
    settings->m_ActiveColorSpace = 1;
    EXPECT_EQ(settings->GetDesiredColorSpace(), 1); // no device: the capabilities' default
    const GraphicsDeviceHooks saved = GetGraphicsDeviceHooks();
    GraphicsDeviceHooks noSRGB{};
    noSRGB.hasSRGBReadWrite = [] { return false; };
    SetGraphicsDeviceHooks(noSRGB);
    EXPECT_EQ(settings->GetDesiredColorSpace(), 0);
    GraphicsDeviceHooks withSRGB{};
    withSRGB.hasSRGBReadWrite = [] { return true; };
    SetGraphicsDeviceHooks(withSRGB);
    EXPECT_EQ(settings->GetDesiredColorSpace(), 1);
    SetGraphicsDeviceHooks(saved);
}
