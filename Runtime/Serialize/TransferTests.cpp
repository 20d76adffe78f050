#include "Runtime/Serialize/FileReferenceTranslation.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace SerializeTest;

namespace {

struct Flag {
    bool on = true;
    int32_t after = 0x11223344;
    static const char* GetTypeString() { return "Flag"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(on, "on");
        t.Align();
        t.Transfer(after, "after");
        t.Align(); // already a multiple of 4: nothing
    }
};

struct Blob {
    bool keep = true;
    dynamic_array<uint8_t> bytes{kMemDefault};
    int32_t after = 0;
    static const char* GetTypeString() { return "Blob"; }
    template <class K>
    void Transfer(K& t) {
        int32_t size = static_cast<int32_t>(bytes.size());
        t.TransferTypeless(&size, "m_Bytes");
        if constexpr (K::kIsReading) {
            bytes.resize_initialized(keep ? static_cast<size_t>(size) : 0);
        }
        t.TransferTypelessBytes(size, keep ? bytes.data() : nullptr);
        t.Transfer(after, "after");
    }
};

struct Counts {
    std::vector<EngineString> names;
    dynamic_array<int32_t> values{kMemDefault};
    static const char* GetTypeString() { return "Counts"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(names, "names");
        t.Transfer(values, "values");
    }
};

} // namespace

TEST(Transfer, EverythingRoundTripsThroughTheStreamKinds) {
    Everything source = MakeEverything();
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(source);

    Everything plain;
    ASSERT_TRUE(ReadFromMemory(plain, bytes, 0));
    EXPECT_TRUE(plain == source);

    TypeTree tree;
    BuildTypeTree(source, tree, "Everything", 0);
    dynamic_array<uint8_t> bigEndian = bytes;
    size_t end = 0;
    SwapStored(tree.Root(), bigEndian.data(), end);
    EXPECT_EQ(end, bytes.size());
    EXPECT_NE(0, std::memcmp(bigEndian.data(), bytes.data(), bytes.size()));

    Everything swapped;
    ASSERT_TRUE(ReadFromMemorySwapped(swapped, bigEndian, TransferFlags::SwapByteOrder));
    EXPECT_TRUE(swapped == source);
}

TEST(Transfer, SmallValuesAndStringsAreFollowedByAlignment) {
    struct Case {
        const char* text;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {"abcde", {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EngineString text(c.text);
        dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(text);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), c.expected) << c.text;
    }

    Flag flag;
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(flag);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              (std::vector<uint8_t>{1, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
    flag.on = false;
    flag.after = 0;
    ASSERT_TRUE(ReadFromMemory(flag, bytes, 0));
    EXPECT_TRUE(flag.on);
    EXPECT_EQ(flag.after, 0x11223344);
}

TEST(Transfer, SwappedReaderReversesEightByteValues) {
    dynamic_array<uint8_t> bytes;
    for (uint8_t b = 1; b <= 8; ++b) {
        bytes.push_back(b);
    }
    int64_t value = 0;
    ASSERT_TRUE(ReadFromMemorySwapped(value, bytes, TransferFlags::SwapByteOrder));
    EXPECT_EQ(value, 0x0102030405060708ll);
}

TEST(Transfer, ReferencesWithoutFileReferencesTravelAsInstanceIDs) {
    ThingRef reference(-12);
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(reference);
    ASSERT_EQ(bytes.size(), 12u);
    int32_t fileID;
    int64_t pathID;
    std::memcpy(&fileID, bytes.data(), 4);
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(fileID, -12);
    EXPECT_EQ(pathID, 0);

    ThingRef back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.GetInstanceID(), -12);
}

namespace {
// Answers file references as fileID * 1000 + pathID.
int32_t FakeToInstanceID(int32_t fileID, int64_t pathID) {
    return static_cast<int32_t>(fileID * 1000 + pathID);
}
void FakeToFileReference(int32_t id, int32_t& fileID, int64_t& pathID) {
    fileID = id / 1000;
    pathID = id % 1000;
}

// The object model installs its translation at start-up; a test that changes it puts it back.
struct TranslationScope {
    explicit TranslationScope(const FileReferenceTranslation& translation)
        : previous(SetFileReferenceTranslation(translation)) {}
    ~TranslationScope() { SetFileReferenceTranslation(previous); }
    FileReferenceTranslation previous;
};

} // namespace

TEST(Transfer, FileReferencesGoThroughTheInstalledTranslation) {
    TranslationScope fake({&FakeToInstanceID, &FakeToFileReference});
    ThingRef reference(2005);
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(reference, TransferFlags::FileReferences);
    int64_t pathID;
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(pathID, 5);
    ThingRef back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, TransferFlags::FileReferences));
    EXPECT_EQ(back.GetInstanceID(), 2005);

    // (0, 0) is no reference, whatever the translation would say.
    std::memset(bytes.data(), 0, bytes.size());
    ASSERT_TRUE(ReadFromMemory(back, bytes, TransferFlags::FileReferences));
    EXPECT_EQ(back.GetInstanceID(), 0);

    // Without a translation nothing resolves and nothing is named.
    SetFileReferenceTranslation({});
    std::memcpy(bytes.data(), "\x02\0\0\0\x05\0\0\0\0\0\0\0", 12);
    ASSERT_TRUE(ReadFromMemory(back, bytes, TransferFlags::FileReferences));
    EXPECT_EQ(back.GetInstanceID(), 0);
    bytes = TestSupport::WrittenBytes(reference, TransferFlags::FileReferences);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 12);
}

TEST(Transfer, TypelessBytesAreSkippedOrReadAndAlignedAfter) {
    for (size_t length : {0, 3, 4, 5}) {
        Blob source;
        for (size_t i = 0; i < length; ++i) {
            source.bytes.push_back(static_cast<uint8_t>(i + 1));
        }
        source.after = 99;
        dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(source);
        EXPECT_EQ(bytes.size(), 4 + ((length + 3) & ~size_t(3)) + 4);
        for (bool keep : {true, false}) {
            Blob back;
            back.keep = keep;
            ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
            EXPECT_EQ(back.after, 99) << length;
            EXPECT_EQ(back.bytes.size(), keep ? length : 0);
        }
    }
}

TEST(Transfer, DamagedCountsGiveAnErrorAndAnEmptyContainer) {
    TestSupport::LogCapture log;
    for (int32_t bad : {-1, 0x7FFFFFFF, 3}) {
        dynamic_array<uint8_t> bytes;
        bytes.resize_initialized(8, 0);
        std::memcpy(bytes.data(), &bad, 4);
        Counts counts;
        EXPECT_FALSE(ReadFromMemory(counts, bytes, 0)) << bad;
        EXPECT_TRUE(counts.names.empty());
        EXPECT_TRUE(counts.values.empty());
    }
    EXPECT_TRUE(log.Has("is corrupted! Remove it and launch direv again!\n[Position out of bounds!]"));
}

namespace {
struct RecordingFunctor : GenerateIDFunctor {
    std::vector<std::pair<int32_t, uint32_t>> calls;
    int32_t answer = 0;
    int32_t GenerateInstanceID(int32_t id, uint32_t meta) override {
        calls.emplace_back(id, meta);
        return answer;
    }
};
} // namespace

TEST(Transfer, RemapperVisitsReferencesWithAccumulatedMetaFlags) {
    Everything e = MakeEverything();
    RecordingFunctor functor;
    functor.answer = 77;
    ReferenceRemapper look(0, false);
    look.SetGenerateIDFunctor(&functor);
    look.Transfer(e, "Base");
    // items' owners (strong), target, children (strong through the array).
    std::vector<std::pair<int32_t, uint32_t>> expected = {{-12, MetaFlags::StrongReference},
                                                          {0, MetaFlags::StrongReference},
                                                          {-14, 0},
                                                          {-16, MetaFlags::StrongReference},
                                                          {-18, MetaFlags::StrongReference}};
    EXPECT_EQ(functor.calls, expected);
    EXPECT_EQ(e.target.GetInstanceID(), -14); // no write-back
    EXPECT_EQ(look.GetCurrentMetaFlags(), 0u);

    ReferenceRemapper nested(0, true);
    nested.SetGenerateIDFunctor(&functor);
    functor.calls.clear();
    nested.Transfer(e.items, "m_Items", 0x100);
    EXPECT_EQ(functor.calls[0].second, 0x100u | MetaFlags::StrongReference);
    EXPECT_EQ(e.items[0].owner.GetInstanceID(), 77);
    functor.answer = 0;
    nested.Transfer(e.target, "m_Target");
    EXPECT_EQ(e.target.GetInstanceID(), 0);
}
