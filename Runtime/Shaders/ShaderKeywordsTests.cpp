#include "Runtime/Shaders/ShaderKeywords.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ShaderTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ShaderKeywords = TestSupport::ShaderTablesTest;

TEST_F(ShaderKeywords, BuiltinsHaveFixedIndicesAndNewNamesFollow) {
    EXPECT_EQ(ShaderKeywordMap::GetIndex("SPOT"), 0);
    EXPECT_EQ(ShaderKeywordMap::GetIndex("_EMISSION"), 23);
    EXPECT_EQ(ShaderKeywordMap::GetIndex("ETC1_EXTERNAL_ALPHA"), 31);
    EXPECT_EQ(ShaderKeywordMap::GetIndex("MY_KEYWORD"), 32);
    EXPECT_EQ(ShaderKeywordMap::GetIndex("my_keyword"), 33);
    EXPECT_STREQ(ShaderKeywordMap::GetName(32), "MY_KEYWORD");
    EXPECT_STREQ(ShaderKeywordMap::GetName(34), "");
}

TEST_F(ShaderKeywords, ParsingSkipsEmptyPiecesAndWritingSortsAndDropsDuplicates) {
    ShaderKeywordSet set;
    set.Enable(100);
    ParseShaderKeywords("  _EMISSION   FOG_EXP ", set);
    EXPECT_EQ(set.words[0], (uint64_t(1) << 23) | (uint64_t(1) << 21));
    EXPECT_EQ(set.words[1], 0u);
    EXPECT_EQ(ShaderKeywordMap::GetCount(), 32);

    ParseShaderKeywords("B A B", set);
    EngineString text;
    ShaderKeywordsToString(set, text);
    EXPECT_EQ(text, "A B");
    EXPECT_EQ(set.Count(), 2u);
    ShaderKeywordsToString(ShaderKeywordSet(), text);
    EXPECT_EQ(text, "");
}

TEST_F(ShaderKeywords, LongStringsParseThroughTheHeapScratchBuffer) {
    std::string text;
    std::vector<std::string> names;
    for (int i = 0; text.size() < 3000; ++i) {
        names.push_back("LONG_KEYWORD_NAME_" + std::to_string(i) + std::string(40, 'X'));
        text += names.back() + " ";
    }
    ShaderKeywordSet set;
    ParseShaderKeywords(text.c_str(), set);
    EXPECT_EQ(set.Count(), names.size());
    EXPECT_TRUE(set.IsEnabled(ShaderKeywordMap::GetIndex(names.back().c_str())));
}

TEST_F(ShaderKeywords, AFullMapIgnoresNewNamesAndReportsEachOnce) {
    std::vector<std::string> all;
    for (int32_t i = 0; i < ShaderKeywordMap::kBuiltinKeywordCount; ++i) {
        all.emplace_back(ShaderKeywordMap::GetName(i));
    }
    for (int i = ShaderKeywordMap::kBuiltinKeywordCount; i < ShaderKeywordMap::kMaxKeywords; ++i) {
        all.push_back("KW" + std::to_string(i));
        ASSERT_EQ(ShaderKeywordMap::GetIndex(all.back().c_str()), i);
    }
    std::sort(all.begin(), all.end());
    std::string expected = "Maximum number (128) of shader keywords exceeded, keyword EXTRA_ONE will be ignored.\n"
                           "You will have to delete some shaders or make them use less keywords.\n"
                           "Keywords used in project now:";
    for (const std::string& name : all) {
        expected += " " + name;
    }

    TestSupport::LogCapture log;
    EXPECT_EQ(ShaderKeywordMap::GetIndex("EXTRA_ONE"), ShaderKeywordMap::kInvalidKeyword);
    EXPECT_EQ(ShaderKeywordMap::GetIndex("EXTRA_ONE"), ShaderKeywordMap::kInvalidKeyword);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, expected);
    EXPECT_EQ(log.Messages()[0].type, kLogTypeError);

    ShaderKeywordSet set;
    ParseShaderKeywords("EXTRA_TWO KW40", set);
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Count("keyword EXTRA_TWO will be ignored"), 1u);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_TRUE(set.IsEnabled(ShaderKeywordMap::GetIndex("KW40")));
    ShaderKeywordMap::GetIndex("EXTRA_TWO");
    EXPECT_EQ(log.Messages().size(), 2u);
}

} // namespace
