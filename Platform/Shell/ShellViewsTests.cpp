#include "Platform/Shell/ShellViews.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ShellViewsTest, ViewsMoveBetweenSuperviewsAndLeaveAsTheyGo) {
    ShellWindow window(GetMainScreen().bounds);
    ShellView root;
    ShellView other;
    window.AddSubview(&root);
    auto snapshot = std::make_unique<ShellView>();
    root.AddSubview(snapshot.get());
    other.AddSubview(snapshot.get()); // moves
    EXPECT_TRUE(root.Subviews().empty());
    EXPECT_EQ(snapshot->Superview(), &other);
    snapshot.reset();
    EXPECT_TRUE(other.Subviews().empty());
    {
        ShellView parent;
        parent.AddSubview(&other);
    }
    EXPECT_EQ(other.Superview(), nullptr);
    EXPECT_EQ(window.Subviews().size(), 1u);
    EXPECT_FLOAT_EQ(window.Frame().width, 1280);
}

} // namespace
