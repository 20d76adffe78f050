#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/Objects/PPtrTransfer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace TestSupport;

namespace {

using Info = AssetBundle::AssetInfo;

std::vector<int32_t> Assets(AssetBundle::Range range) {
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it) {
        ids.push_back(it->second.asset.GetInstanceID());
    }
    return ids;
}

ObjectHandle<AssetBundle> MakeBundle() {
    auto bundle = MakeObject<AssetBundle>(kMemDefault);
    for (int32_t id : {-100, -101, -102, -103}) {
        bundle->m_PreloadTable.push_back(PPtr<Object>(id));
    }
    bundle->m_Container.emplace("assets/prefabs/hero.prefab", Info{0, 2, PPtr<Object>(-20)});
    bundle->m_Container.emplace("assets/prefabs/hero.prefab", Info{2, 1, PPtr<Object>(-21)});
    bundle->m_Container.emplace("assets/textures/sky.png", Info{3, 0, PPtr<Object>(-22)});
    bundle->m_MainAsset = Info{0, 4, PPtr<Object>(-20)};
    bundle->m_RuntimeCompatibility = 7;
    bundle->m_AssetBundleName = SharedString("heroes", kMemDefault);
    bundle->m_Dependencies.emplace_back("shared", kMemDefault);
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->SetName("heroes");
    bundle->RebuildIndices();
    return bundle;
}

// The two older stored forms.
struct BundleV1 {
    std::multimap<EngineString, PPtr<Object>> m_Container{{"assets/a.prefab", PPtr<Object>(-30)}};
    PPtr<Object> m_MainAsset{-30};
    template <class K>
    void Transfer(K& transfer) {
        transfer.SetVersion(1);
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};
struct BundleV2 {
    std::vector<PPtr<Object>> m_PreloadTable{PPtr<Object>(-40)};
    std::multimap<EngineString, Info> m_Container{{"assets/b.prefab", Info{0, 1, PPtr<Object>(-41)}}};
    Info m_MainAsset;
    EngineString m_AssetBundleName{"old"};
    template <class K>
    void Transfer(K& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    }
};

} // namespace

TEST(AssetBundle, FindsAssetsByPathInAnyCaseAndByFileName) {
    auto bundle = MakeBundle();
    EXPECT_EQ(bundle->GetHideFlags(), static_cast<uint32_t>(kHideFlagHiddenHelper));
    EXPECT_TRUE(bundle->IsAssetExcludedFromDependencyWalk());
    struct Case {
        const char* name;
        std::vector<int32_t> assets;
    };
    const std::vector<int32_t> heroes = {-20, -21};
    for (const Case& c : {Case{"hero", heroes}, Case{"hero.prefab", heroes}, Case{"Assets/Prefabs/Hero.prefab", heroes},
                          Case{"assets\\prefabs\\hero.prefab", heroes}, Case{"prefabs/hero.prefab", {}},
                          Case{"HERO", heroes}, Case{"sky.png", {-22}}, Case{"sky.jpg", {}}, Case{"villain", {}}}) {
        EXPECT_EQ(Assets(bundle->FindContainerEntries(c.name)), c.assets) << c.name;
    }
    EXPECT_EQ(Assets(bundle->GetAllContainerEntries()), (std::vector<int32_t>{-20, -21, -22}));
}

TEST(AssetBundle, AFileNameTakesTheFirstPathInKeyOrder) {
    auto bundle = MakeObject<AssetBundle>(kMemDefault);
    bundle->m_Container.emplace("b/hero.prefab", Info{0, 0, PPtr<Object>(-31)});
    bundle->m_Container.emplace("a/hero.prefab", Info{0, 0, PPtr<Object>(-30)});
    bundle->RebuildIndices();
    EXPECT_EQ(Assets(bundle->FindContainerEntries("hero.prefab")), (std::vector<int32_t>{-30}));
    EXPECT_EQ(Assets(bundle->FindContainerEntries("Prefabs\\Hero.PREFAB")), (std::vector<int32_t>{}));
}

TEST(AssetBundle, ListsThePreloadRangeOfAnAsset) {
    auto bundle = MakeBundle();
    dynamic_array<int32_t> out;
    EXPECT_TRUE(bundle->GetAssetPreloadRange(-21, out));
    EXPECT_TRUE(bundle->GetAssetPreloadRange(-22, out)); // an empty range still answers true
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], -102);
    EXPECT_FALSE(bundle->GetAssetPreloadRange(-99, out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(AssetBundle, WritesAndReadsBack) {
    auto source = MakeBundle();
    auto binary = MakeObject<AssetBundle>(kMemDefault);
    ASSERT_TRUE(CopyThroughStream(*source, *binary));
    StoredData stored = StoreObject(*source);
    EXPECT_EQ(stored.tree.Root().Node().version, 3);
    EXPECT_STREQ(stored.tree.Root().FirstChild().FieldName(), "m_Name"); // the named object's field comes first
    auto tolerant = MakeObject<AssetBundle>(kMemDefault);
    ASSERT_TRUE(ReadObjectTolerant(*tolerant, stored));
    for (AssetBundle* back : {binary.get(), tolerant.get()}) {
        EXPECT_STREQ(back->GetName(), "heroes");
        EXPECT_EQ(back->m_RuntimeCompatibility, 7u);
        EXPECT_STREQ(back->m_AssetBundleName.c_str(), "heroes");
        ASSERT_EQ(back->m_Dependencies.size(), 1u);
        EXPECT_STREQ(back->m_Dependencies[0].c_str(), "shared");
        EXPECT_TRUE(back->m_IsStreamedSceneAssetBundle);
        EXPECT_EQ(back->m_MainAsset.preloadSize, 4);
        EXPECT_TRUE(back->IsValid());
        // The indices are rebuilt by the read itself.
        EXPECT_EQ(Assets(back->FindContainerEntries("hero")), (std::vector<int32_t>{-20, -21}));
        dynamic_array<int32_t> out;
        EXPECT_TRUE(back->GetAssetPreloadRange(-20, out));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1], -101);
    }
}

TEST(AssetBundle, ReadsTheOlderForms) {
    BundleV1 v1;
    StoredData stored1 = StoreStructure(v1, "AssetBundle");
    auto first = MakeObject<AssetBundle>(kMemDefault);
    first->m_RuntimeCompatibility = 5;
    ASSERT_TRUE(ReadObjectTolerant(*first, stored1));
    EXPECT_EQ(Assets(first->FindContainerEntries("a")), (std::vector<int32_t>{-30}));
    EXPECT_EQ(first->m_MainAsset.asset.GetInstanceID(), -30);
    EXPECT_EQ(first->m_RuntimeCompatibility, 0u);
    dynamic_array<int32_t> out;
    EXPECT_TRUE(first->GetAssetPreloadRange(-30, out));
    EXPECT_TRUE(out.empty());

    BundleV2 v2;
    StoredData stored2 = StoreStructure(v2, "AssetBundle");
    auto second = MakeObject<AssetBundle>(kMemDefault);
    second->m_RuntimeCompatibility = 5;
    ASSERT_TRUE(ReadObjectTolerant(*second, stored2));
    EXPECT_EQ(second->m_RuntimeCompatibility, 0u);
    EXPECT_STREQ(second->m_AssetBundleName.c_str(), "old");
    EXPECT_TRUE(second->GetAssetPreloadRange(-41, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], -40);
}

TEST(AssetBundle, RefusesPreloadRangesOutsideTheTable) {
    for (Info bad : {Info{3, 2, PPtr<Object>(-20)}, Info{-1, 1, PPtr<Object>(-20)}, Info{0, -1, PPtr<Object>(-20)},
                     Info{0x7FFFFFFF, 0x7FFFFFFF, PPtr<Object>(-20)}}) {
        auto source = MakeBundle();
        source->m_Container.emplace("assets/bad.prefab", bad);
        auto back = MakeObject<AssetBundle>(kMemDefault);
        LogCapture log;
        CopyThroughStream(*source, *back);
        EXPECT_TRUE(log.Has("can't be loaded")) << bad.preloadIndex << " " << bad.preloadSize;
        EXPECT_FALSE(back->IsValid());
        dynamic_array<int32_t> out;
        EXPECT_FALSE(back->GetAssetPreloadRange(-20, out));
        EXPECT_EQ(Assets(back->FindContainerEntries("hero")), std::vector<int32_t>{});
    }
}
