#include "Runtime/Managers/BuildSettings.h"

#include "Runtime/Utilities/StringUtility.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// A file from before the version text was stored.
struct ScenesOnly {
    BuildSettings::Array<EngineString> scenes;
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(scenes, "scenes");
    }
};

void Fill(BuildSettings& settings) {
    settings.scenes = {"Assets/Intro.direv", "Assets/Scenes/Main.direv", "Credits"};
    settings.preloadedPlugins = {"libaudio"};
    settings.runtimeClassHashes = {{4, Hash128(1, 2)}, {114, Hash128(3, 4)}, {142, Hash128(5, 6)}};
    // Keys differ in the high half of the first word only, so a signed comparison would misorder them.
    settings.scriptHashes = {{Hash128(1, 9), Hash128(7, 7)}, {Hash128(0x8000000000000000ull, 0), Hash128(8, 8)}};
    settings.hasSoftShadows = false;
    settings.hasClusterRendering = true;
    settings.m_AuthToken = "token";
    settings.m_Version = "2.3.1";
    settings.m_GraphicsAPIs.push_back(8);
    settings.m_GraphicsAPIs.push_back(16);
}

} // namespace

TEST(BuildSettings, NamesLevelsAndFindsScenesByNameOrPathBelowTheFirstFolder) {
    auto settings = MakeObject<BuildSettings>();
    Fill(*settings);
    settings->AfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings->GetLevelFileName(0), "level0");
    EXPECT_EQ(settings->GetLevelFileName(2), "level2");
    EXPECT_EQ(settings->GetLevelFileName(3), "");
    EXPECT_EQ(settings->GetLevelFileName(-1), "");

    struct Case {
        const char* name;
        int32_t index;
    };
    for (Case c : {Case{"Main", 1}, Case{"main", 1}, Case{"Scenes/Main", 1}, Case{"scenes/main", 1}, Case{"Intro", 0},
                   Case{"Credits", 2}, Case{"Assets/Scenes/Main", -1}, Case{"Main.direv", -1}, Case{"Scenes", -1}}) {
        EXPECT_EQ(settings->FindSceneIndex(c.name), c.index) << c.name;
    }
}

TEST(BuildSettings, WritesAndReadsBackInEveryReadingKind) {
    auto source = MakeObject<BuildSettings>();
    Fill(*source);
    auto binary = MakeObject<BuildSettings>();
    ASSERT_TRUE(CopyThroughStream(*source, *binary));
    auto tolerant = MakeObject<BuildSettings>();
    StoredData stored = StoreObject(*source);
    ASSERT_TRUE(ReadObjectTolerant(*tolerant, stored));
    EXPECT_EQ(stored.tree.Root().Node().version, 2);
    EXPECT_STREQ(stored.tree.Root().TypeName(), "BuildSettings");
    EXPECT_STREQ(stored.tree.Root().FirstChild().FieldName(), "scenes");
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "runtimeClassHashes").TypeName(), "map");

    for (BuildSettings* back : {binary.get(), tolerant.get()}) {
        EXPECT_EQ(back->scenes, source->scenes);
        EXPECT_EQ(back->preloadedPlugins, source->preloadedPlugins);
        EXPECT_EQ(back->runtimeClassHashes, source->runtimeClassHashes);
        EXPECT_EQ(back->scriptHashes, source->scriptHashes);
        EXPECT_FALSE(back->hasSoftShadows);
        EXPECT_TRUE(back->hasClusterRendering);
        EXPECT_EQ(back->m_AuthToken, "token");
        ASSERT_EQ(back->m_GraphicsAPIs.size(), 2u);
        EXPECT_EQ(back->m_GraphicsAPIs[1], 16);
        // Recomputed while reading, before any after-load step.
        EXPECT_EQ(back->GetContentVersionNumber(), GetNumericVersion("2.3.1"));
        EXPECT_EQ(back->GetRuntimeClassHash(114), Hash128(3, 4));
        EXPECT_EQ(back->GetRuntimeClassHash(5), Hash128());
        EXPECT_EQ(back->GetScriptHash(Hash128(0x8000000000000000ull, 0)), Hash128(8, 8));
        EXPECT_EQ(back->GetScriptHash(Hash128(1, 9)), Hash128(7, 7));
        EXPECT_EQ(back->GetScriptHash(Hash128(2, 9)), Hash128());
    }
}

TEST(BuildSettings, KeepsTheDefaultVersionWhenTheFileHasNone) {
    ScenesOnly old;
    old.scenes = {"Assets/A.direv"};
    StoredData stored = StoreStructure(old, "BuildSettings");
    auto settings = MakeObject<BuildSettings>();
    ASSERT_TRUE(ReadObjectTolerant(*settings, stored));
    settings->AfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(settings->m_Version, "1.6.0");
    EXPECT_EQ(settings->GetContentVersionNumber(), GetNumericVersion("1.6.0"));
    EXPECT_EQ(settings->GetLevelFileName(0), "level0");
}
