#include "Runtime/Graphics/IntermediateRendererList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> gDeleted;

class CountedRenderer : public IntermediateRenderer {
public:
    explicit CountedRenderer(int id) : m_Id(id) {}
    ~CountedRenderer() override { gDeleted.push_back(m_Id); }

private:
    int m_Id;
};

} // namespace

TEST(IntermediateRendererList, ClearingDeletesEveryHeldRendererAndKeepsTheStorage) {
    gDeleted.clear();
    IntermediateRendererList& list = GetIntermediateRendererList();
    ClearIntermediateRenderersCallback(); // an empty list stays as it is
    EXPECT_EQ(list.size(), 0u);
    list.Add(new CountedRenderer(1), {});
    list.Add(nullptr, {});
    list.Add(new CountedRenderer(3), {{1, 2, 3}, {1, 1, 1}});
    const void* entries = list.GetEntries().data();
    const void* bounds = list.GetBounds().data();

    ClearIntermediateRenderersCallback();
    EXPECT_EQ(gDeleted, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.GetBounds().size(), 0u);
    EXPECT_EQ(list.GetEntries().data(), entries);
    EXPECT_EQ(list.GetBounds().data(), bounds);
    EXPECT_GE(list.GetEntries().capacity(), 3u);
}

TEST(IntermediateRendererList, TruncateKeepsTheEntriesBeforeTheLength) {
    gDeleted.clear();
    IntermediateRendererList list;
    for (int id = 0; id < 4; ++id) {
        list.Add(new CountedRenderer(id), {});
    }
    list.Truncate(2);
    EXPECT_EQ(gDeleted, (std::vector<int>{2, 3}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.GetBounds().size(), 2u);
    list.Truncate(5); // past the end: nothing to delete
    EXPECT_EQ(list.size(), 2u);
    gDeleted.clear();
} // the list deletes what it still holds
