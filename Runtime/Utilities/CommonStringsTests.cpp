#include "Runtime/Utilities/CommonStrings.h"

#include "Runtime/Utilities/SharedString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CommonStrings, BlockHoldsTheNamesAtTheirSerializedOffsets) {
    struct Case {
        uint32_t offset;
        const char* text;
    };
    const Case cases[] = {{0, "AABB"},     {49, "Array"},         {183, "Generic Vela"},
                          {427, "m_Name"}, {934, "unsigned int"}, {1015, "m_ScriptingClassIdentifier"},
                          {1042, ""}};
    for (const Case& c : cases) {
        EXPECT_STREQ(kCommonStringBlock + c.offset, c.text) << c.offset;
    }
    EXPECT_STREQ(CommonString::Get(CommonString::kPPtrSprite), "PPtr<Sprite>");
    int strings = 0;
    for (const char* at = kCommonStringBlock; at < kCommonStringBlock + kCommonStringBlockSize;
         at += std::strlen(at) + 1) {
        ++strings;
    }
    EXPECT_EQ(strings, 100);
}

TEST(CommonStrings, FindReturnsTheBlocksOwnCopy) {
    const CommonStrings& table = GetCommonStrings();
    std::string separate = "m_Name";
    EXPECT_EQ(table.Find(separate.c_str()), kCommonStringBlock + 427);
    EXPECT_EQ(table.Find(kCommonStringBlock + 427), kCommonStringBlock + 427);
    EXPECT_EQ(table.Find("m_name"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.Find(std::string("").c_str()), kCommonStringBlock + 1042);
    EXPECT_EQ(CommonStringHash("AABB"), 0x45562u);
    // A byte of 0xff counts as -1: h = 0xffffffff, then the top nibble folds back in.
    EXPECT_EQ(CommonStringHash("\xff"), 0x0FFFFF0Fu);
}

TEST(SharedString, CommonTextsShareThePointerOthersCountReferences) {
    SharedString common("int", kMemString);
    EXPECT_EQ(common.c_str(), kCommonStringBlock + 222);
    EXPECT_EQ(common.GetRefCount(), 0u);

    std::string text = "not a common name";
    SharedString a(text.c_str(), kMemUtility);
    EXPECT_FALSE(a.IsCommon());
    EXPECT_STREQ(a.c_str(), text.c_str());
    EXPECT_EQ(a.GetRefCount(), 1u);
    {
        SharedString b(a);
        SharedString c;
        c = b;
        EXPECT_EQ(c.c_str(), a.c_str());
        EXPECT_EQ(a.GetRefCount(), 3u);
    }
    EXPECT_EQ(a.GetRefCount(), 1u);
    a.Reset();
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_TRUE(a.IsCommon());
}
