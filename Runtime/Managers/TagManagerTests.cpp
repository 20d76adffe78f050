#include "Runtime/Managers/TagManager.h"

#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

// A stored TagManager with the given user tags, layer names and sorting layers.
struct StoredTags {
    std::vector<EngineString> tags;
    std::vector<EngineString> layers;
    std::vector<SortingLayerEntry> sorting;
    static const char* GetTypeString() { return "TagManager"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sorting, "m_SortingLayers");
    }
};

TagManager* Load(StoredTags stored) {
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteToMemory(stored, bytes, 0);
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromMemory(*tags, bytes, 0);
    return tags;
}

} // namespace

TEST(TagManager, DefaultsAndLookups) {
    TestSupport::EnsureObjectModel();
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(tags->TagToNumber("MainCamera"), 5);
    EXPECT_EQ(tags->TagToNumber("Player"), 6);
    EXPECT_EQ(tags->TagToNumber("Nope"), -1);
    EXPECT_STREQ(tags->NumberToTag(4), "");
    EXPECT_EQ(tags->LayerNameToNumber("Ignore Raycast"), 2);
    EXPECT_EQ(tags->LayerNameToNumber(""), -1);
    EXPECT_STREQ(tags->LayerNumberToName(5), "UI");
    TestSupport::LogCapture log;
    EXPECT_STREQ(tags->LayerNumberToName(32), "");
    EXPECT_TRUE(log.Has("Layer index out of bounds"));
    DestroySingleObject(tags);
}

TEST(TagManager, LoadedTagsLayersAndSortingLayers) {
    TestSupport::EnsureObjectModel();
    StoredTags stored;
    stored.tags = {"Enemy", "", "Boss"};
    for (int i = 0; i < 40; ++i) {
        stored.layers.push_back(i == 9 ? EngineString("") : EngineString("L" + std::to_string(i)));
    }
    stored.sorting = {{EngineString("Back"), 7}, {EngineString("Default"), 0}, {EngineString("Front"), 9}};
    TagManager* tags = Load(stored);
    EXPECT_EQ(tags->TagToNumber("Enemy"), 20000);
    EXPECT_EQ(tags->TagToNumber("Boss"), 20001);
    EXPECT_STREQ(tags->LayerNumberToName(2), "Ignore Raycast");
    EXPECT_STREQ(tags->LayerNumberToName(31), "L31");
    EXPECT_EQ(tags->LayerNameToNumber("L35"), -1);
    // An unnamed user layer is no answer to the empty name.
    EXPECT_EQ(tags->LayerNameToNumber(""), -1);
    EXPECT_EQ(tags->SortingLayerValueFromUniqueID(7), -1);
    EXPECT_EQ(tags->SortingLayerValueFromUniqueID(9), 1);
    EXPECT_EQ(tags->SortingLayerValueFromUniqueID(5), 0);
    EXPECT_STREQ(tags->SortingLayerNameFromUniqueID(5), "<unknown layer>");
    EXPECT_FALSE(tags->IsValidSortingLayerID(5));
    EXPECT_EQ(tags->SortingLayerUniqueIDFromName("Front"), 9u);

    // Written back: only the user tags, and the 32 layers.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*tags, bytes, 0);
    StoredTags written;
    ASSERT_TRUE(ReadFromMemory(written, bytes, 0));
    ASSERT_EQ(written.tags.size(), 2u);
    EXPECT_EQ(written.tags[1], std::string_view("Boss"));
    EXPECT_EQ(written.layers.size(), 32u);
    DestroySingleObject(tags);
}

TEST(TagManager, MissingDefaultSortingLayerIsInsertedFirst) {
    TestSupport::EnsureObjectModel();
    StoredTags stored;
    stored.sorting = {{EngineString("Back"), 7}, {EngineString(""), 3}};
    TagManager* tags = Load(stored);
    EXPECT_EQ(tags->SortingLayerValueFromUniqueID(7), 1);
    EXPECT_EQ(tags->SortingLayerUniqueIDFromName(""), 0u);
    DestroySingleObject(tags);
}

TEST(TagManager, DuplicateTagsKeepTheFirstAndAreReported) {
    TestSupport::EnsureObjectModel();
    TestSupport::LogCapture log;
    StoredTags stored;
    stored.tags = {"Player", "Enemy", "Enemy"};
    TagManager* tags = Load(stored);
    EXPECT_EQ(tags->TagToNumber("Player"), 6);
    EXPECT_EQ(tags->TagToNumber("Enemy"), 20001);
    EXPECT_STREQ(tags->NumberToTag(20000), "Player");
    EXPECT_EQ(log.Count("Default GameObject Tag: Enemy already registered"), 1u);
    DestroySingleObject(tags);
}
