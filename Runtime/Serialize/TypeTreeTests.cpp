#include "Runtime/Serialize/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace SerializeTest;

namespace {

struct Expected {
    const char* path;
    const char* type;
    int32_t size;
    uint32_t meta;
    int version;
};

// The old recursive form of version 9: type, name, then six int32 (size, index, array, version, meta, children).
void AppendOldNode(std::vector<uint8_t>& out, const char* type, const char* name, int32_t children) {
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    out.insert(out.end(), name, name + std::strlen(name) + 1);
    for (int32_t v : {4, 0, 0, 1, 0, children}) {
        auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + 4);
    }
}

struct Exempt {
    int32_t a = 0, b = 0;
    static const char* GetTypeString() { return "Exempt"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(a, "a", MetaFlags::IndexExempt);
        t.Transfer(b, "b");
    }
};

} // namespace

TEST(TypeTree, BuilderRecordsNamesTypesSizesFlagsAndVersions) {
    Everything e = MakeEverything();
    TypeTree tree;
    BuildTypeTree(e, tree, "Everything", 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.FieldName(), "Base");
    EXPECT_STREQ(root.TypeName(), "Everything");
    EXPECT_EQ(root.Node().byteSize, -1);

    const Expected nodes[] = {
        {"m_Enabled", "bool", 1, 0, 1},
        {"m_Layer", "UInt8", 1, MetaFlags::AlignAfter, 1},
        {"m_Number", "int", 4, 0, 1},
        {"m_Big", "SInt64", 8, 0, 1},
        {"m_Rect", "Rectf", 16, 0, 2},
        {"m_Rect.height", "float", 4, 0, 1},
        {"m_Title", "string", -1, MetaFlags::ChildAligned, 1},
        {"m_Title.Array", "Array", -1, 0x1 | MetaFlags::AlignAfter, 1},
        {"m_Title.Array.size", "int", 4, 0x1, 1},
        {"m_Title.Array.data", "char", 1, 0x1, 1},
        {"m_Weights.Array.data", "float", 4, 0, 1},
        {"m_Items.Array.data", "Item", -1, MetaFlags::ChildAligned, 1},
        {"m_Items.Array.data.count", "SInt16", 2, MetaFlags::AlignAfter, 1},
        {"m_Items.Array.data.owner", "PPtr<GameObject>", 12, MetaFlags::StrongReference, 1},
        {"m_Items.Array.data.owner.m_PathID", "SInt64", 8, MetaFlags::StrongReference | 0x1, 1},
        {"m_Scores.Array.data", "pair", -1, MetaFlags::ChildAligned, 1},
        {"m_Scores.Array.data.second", "int", 4, 0, 1},
        {"m_Children", "vector", -1, MetaFlags::StrongReference, 1},
        {"m_StreamData", "StreamingInfo", -1, MetaFlags::ChildAligned, 1},
        {"m_StreamData.offset", "unsigned int", 4, 0, 1},
        {"m_Blob", "TypelessData", -1, MetaFlags::AlignAfter, 1},
        {"m_Blob.data", "UInt8", 1, 0, 1},
    };
    for (const Expected& x : nodes) {
        TypeTreeIterator node = FindTypeTreeNode(root, x.path);
        ASSERT_TRUE(node) << x.path;
        EXPECT_STREQ(node.TypeName(), x.type) << x.path;
        EXPECT_EQ(node.Node().byteSize, x.size) << x.path;
        EXPECT_EQ(node.Node().metaFlags, x.meta) << x.path;
        EXPECT_EQ(node.Node().version, x.version) << x.path;
    }
    EXPECT_EQ(FindTypeTreeNode(root, "m_Title.Array").Node().isArray, 1);
    EXPECT_EQ(FindTypeTreeNode(root, "m_Blob").Node().isArray, 1);
    EXPECT_EQ(root.Node().metaFlags & MetaFlags::ChildAligned, MetaFlags::ChildAligned);

    // Indices run in pre-order; offsets are recorded for members, not for array elements.
    for (size_t i = 0; i < tree.NodeCount(); ++i) {
        EXPECT_EQ(tree.NodeAt(i).index, static_cast<int32_t>(i));
    }
    EXPECT_EQ(FindTypeTreeNode(root, "m_Rect.width").ByteOffset(),
              static_cast<int32_t>(reinterpret_cast<uint8_t*>(&e.rect.width) - reinterpret_cast<uint8_t*>(&e)));
    EXPECT_EQ(FindTypeTreeNode(root, "m_Weights.Array.data").ByteOffset(), -1);
}

TEST(TypeTree, IndexExemptNodesGetNoIndexWhenAsked) {
    Exempt x;
    TypeTree tree;
    BuildTypeTree(x, tree, "Exempt", TransferFlags::ApplyIndexExemption);
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "a").Node().index, -1);
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "b").Node().index, 1);
}

TEST(TypeTree, InterningUsesCommonStringsAndStoresOwnNamesOnce) {
    TypeTree tree;
    EXPECT_EQ(tree.InternString("int"), 222u | TypeTree::kCommonStringBit);
    EXPECT_EQ(tree.InternString(""), 1042u | TypeTree::kCommonStringBit);
    uint32_t first = tree.InternString("m_Custom");
    uint32_t second = tree.InternString("m_Other");
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 9u);
    EXPECT_EQ(tree.InternString("m_Custom"), first);
    EXPECT_EQ(tree.StringBuffer().size(), 17u);
    EXPECT_STREQ(tree.GetString(second), "m_Other");
}

TEST(TypeTree, BlobRoundTripsInBothByteOrders) {
    Everything e = MakeEverything();
    TypeTree tree;
    BuildTypeTree(e, tree, "Everything", 0);
    dynamic_array<uint8_t> blob;
    tree.WriteBlob(blob);
    // Common names are stored as references with the top bit set.
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "m_Number").Node().typeName, 222u | TypeTree::kCommonStringBit);

    TypeTree back;
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(back.ReadBlob(cursor, blob.data() + blob.size(), false));
    EXPECT_EQ(cursor, blob.data() + blob.size());
    EXPECT_TRUE(IsSameTypeTree(tree.Root(), back.Root()));
    EXPECT_EQ(back.ByteOffsets().size(), 0u);

    // Big-endian copy: every 16- and 32-bit field of the header and the records reversed.
    dynamic_array<uint8_t> swapped = blob;
    auto reverse = [&](size_t at, size_t n) { std::reverse(swapped.data() + at, swapped.data() + at + n); };
    reverse(0, 4);
    reverse(4, 4);
    for (size_t i = 0; i < tree.NodeCount(); ++i) {
        size_t at = 8 + 24 * i;
        reverse(at, 2);
        for (size_t field = 4; field < 24; field += 4) {
            reverse(at + field, 4);
        }
    }
    TypeTree fromSwapped;
    cursor = swapped.data();
    ASSERT_TRUE(fromSwapped.Read(cursor, swapped.data() + swapped.size(), 15, true));
    EXPECT_TRUE(IsSameTypeTree(tree.Root(), fromSwapped.Root()));
}

TEST(TypeTree, BlobNeedsItsDeclaredBytesAndValidReferences) {
    // Two nodes and a ten-byte string buffer: 66 bytes in all.
    std::vector<uint8_t> blob(66, 0);
    uint32_t header[2] = {2, 10};
    std::memcpy(blob.data(), header, 8);
    TypeTreeNode nodes[2] = {{1, 0, 0, 0x80000000u | 55, 0, -1, 0, 0}, {1, 1, 0, 0x80000000u | 222, 5, 4, 1, 0}};
    std::memcpy(blob.data() + 8, nodes, 48);
    std::memcpy(blob.data() + 56, "root\0name\0", 10);

    TypeTree tree;
    const uint8_t* cursor = blob.data();
    EXPECT_FALSE(tree.ReadBlob(cursor, blob.data() + 65, false));
    EXPECT_EQ(cursor, blob.data());
    ASSERT_TRUE(tree.ReadBlob(cursor, blob.data() + 66, false));
    EXPECT_EQ(cursor, blob.data() + 66);
    EXPECT_STREQ(tree.Root().FirstChild().FieldName(), "name");

    TestSupport::LogCapture log;
    struct Damage {
        size_t offset;
        uint32_t value;
    };
    const Damage damages[] = {
        {8 + 24 + 8, 10},                 // name offset at the buffer's end
        {8 + 24 + 4, 0x80000000u | 1043}, // past the common strings
        {8 + 24 + 0, 0x00020001u},        // child two levels below the root
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = blob;
        std::memcpy(bad.data() + d.offset, &d.value, 4);
        cursor = bad.data();
        EXPECT_FALSE(tree.ReadBlob(cursor, bad.data() + bad.size(), false)) << d.offset;
    }
    std::vector<uint8_t> unterminated = blob;
    unterminated[65] = 'x';
    cursor = unterminated.data();
    EXPECT_FALSE(tree.ReadBlob(cursor, unterminated.data() + unterminated.size(), false));
    EXPECT_EQ(log.Count("Fatal error while reading file. Header is invalid!"), 4u);
}

TEST(TypeTree, OldFormLimitsChildrenAndMapsLegacyTypeNames) {
    for (int32_t children : {5000, 5001}) {
        std::vector<uint8_t> bytes;
        AppendOldNode(bytes, "Base", "Base", children);
        for (int32_t i = 0; i < children; ++i) {
            AppendOldNode(bytes, "SInt32", "v", 0);
        }
        TestSupport::LogCapture log;
        TypeTree tree;
        const uint8_t* cursor = bytes.data();
        bool ok = tree.Read(cursor, bytes.data() + bytes.size(), 9, false);
        EXPECT_EQ(ok, children == 5000);
        EXPECT_EQ(log.Has("Fatal error while reading file. Header is invalid!"), children != 5000);
        if (ok) {
            EXPECT_EQ(tree.NodeCount(), 5001u);
            EXPECT_STREQ(tree.Root().FirstChild().TypeName(), "int");
        }
    }
    // A name that runs into the end fails without a report.
    std::vector<uint8_t> cut = {'B', 'a', 's', 'e'};
    TypeTree tree;
    const uint8_t* cursor = cut.data();
    EXPECT_FALSE(tree.Read(cursor, cut.data() + cut.size(), 9, false));
}

TEST(TypeTree, OldFormRefusesFiftyLevels) {
    TestSupport::LogCapture log;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 60; ++i) {
        AppendOldNode(bytes, "Deep", "d", 1);
    }
    TypeTree tree;
    const uint8_t* cursor = bytes.data();
    EXPECT_FALSE(tree.Read(cursor, bytes.data() + bytes.size(), 9, false));
    EXPECT_TRUE(log.Has("Fatal error while reading file. Header is invalid!"));
}

TEST(TypeTree, NavigationStopsAtTheParentsEnd) {
    TypeTree tree;
    TypeTreeIterator a = tree.AddChild(tree.Root());
    tree.SetFieldName(a, "a");
    TypeTreeIterator a1 = tree.AddChild(a);
    tree.SetFieldName(a1, "x");
    TypeTreeIterator a1b = tree.AddChild(a1);
    tree.SetFieldName(a1b, "y");
    TypeTreeIterator empty = tree.AddChild(a1b);
    tree.SetFieldName(empty, "");
    TypeTreeIterator b = tree.AddChild(tree.Root());
    tree.SetFieldName(b, "b");

    EXPECT_TRUE(a1.NextSibling().IsEnd());
    EXPECT_EQ(a.NextSibling(), b);
    EXPECT_EQ(a1b.Parent(), a1);
    EXPECT_TRUE(tree.Root().Parent().IsEnd());
    EXPECT_EQ(a.LastSibling(), b);
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "a.x.y"), a1b);
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "a.x.y."), empty);
    EXPECT_TRUE(FindTypeTreeNode(tree.Root(), "a.z").IsEnd());
    EXPECT_EQ(b.ByteOffset(), -1);
}

TEST(TypeTree, EqualityIgnoresIndexAndArrayFlagButNotAlignment) {
    Rect r;
    TypeTree a, b;
    BuildTypeTree(r, a, "Rectf", 0);
    BuildTypeTree(r, b, "Rectf", 0);
    b.NodeAt(1).index = 40;
    b.NodeAt(2).isArray = 1;
    b.NodeAt(3).metaFlags |= 0x800;
    EXPECT_TRUE(IsSameTypeTree(a.Root(), b.Root()));
    b.NodeAt(3).metaFlags |= MetaFlags::AlignAfter;
    EXPECT_FALSE(IsSameTypeTree(a.Root(), b.Root()));
    b.NodeAt(3).metaFlags &= ~MetaFlags::AlignAfter;
    b.SetFieldName(TypeTreeIterator(&b, 4), "h");
    EXPECT_FALSE(IsSameTypeTree(a.Root(), b.Root()));
}
