#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

TEST(PathNameUtility, AppendJoinsWithExactlyOneSeparator) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    const Case cases[] = {{"a/", "/b", "a/b"}, {"a", "b", "a/b"},  {"", "b", "b"},
                          {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"a", "", "a"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AppendPathName(c.a, c.b), c.joined) << c.a << " + " << c.b;
    }
    EXPECT_EQ(AppendPathNameExtension("file", "txt"), "file.txt");
    EXPECT_EQ(AppendPathNameExtension("file", ""), "file");
}

TEST(PathNameUtility, ExtensionsBelongToTheLastComponentOnly) {
    EXPECT_EQ(DeletePathNameExtension("dir.old/file"), "dir.old/file");
    EXPECT_EQ(DeletePathNameExtension("dir/file.tar.gz"), "dir/file.tar");
    EXPECT_EQ(GetPathNameExtension("dir.old/file"), "");
    EXPECT_EQ(GetPathNameExtension("dir/file.tar.gz"), "gz");
    EXPECT_EQ(GetLastPathNameComponent("a/b/c.txt"), "c.txt");
    EXPECT_EQ(GetLastPathNameComponent("plain"), "plain");
}

TEST(PathNameUtility, ParentPathStripsSeparatorRuns) {
    struct Case {
        const char* path;
        const char* parent;
    };
    const Case cases[] = {{"a/b/c", "a/b"}, {"a/b/", "a"}, {"a//b", "a"}, {"/a", "/"},
                          {"a", ""},        {"/", ""},     {"", ""},      {"//a//", "/"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DeleteLastPathNameComponent(c.path), c.parent) << c.path;
    }
}
