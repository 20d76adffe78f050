#include "Runtime/Network/NetworkStatePacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes;
    for (float value : values) {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

} // namespace

TEST(NetworkStatePacker, DeltaAgainstThePreviousStateSendsOnlyWhatMovedPastItsPrecision) {
    // Previous state: two floats and a bool (true).
    std::vector<uint8_t> previous = FloatBytes({1.0f, 2.0f});
    previous.push_back(1);
    NetworkBitStream stream;
    dynamic_array<uint8_t> next;
    NetworkStatePacker writer(stream, &next, previous.data(), previous.size(), false);
    float same = 1.000005f;
    float moved = 2.5f;
    bool flag = true;
    writer.Serialize(same, 1e-5f);
    EXPECT_FALSE(writer.HasChanged());
    EXPECT_EQ(stream.GetBitCount(), 1u);
    writer.Serialize(moved, 1e-5f);
    EXPECT_TRUE(writer.HasChanged());
    EXPECT_EQ(stream.GetBitCount(), 34u);
    writer.Serialize(flag);
    EXPECT_EQ(stream.GetBitCount(), 35u);
    // The kept value, not the one within precision, is what the next update compares against.
    std::vector<uint8_t> expected = FloatBytes({1.0f, 2.5f});
    expected.push_back(1);
    EXPECT_EQ(std::vector<uint8_t>(next.begin(), next.end()), expected);

    NetworkBitStream received(stream.GetBytes().data(), stream.GetBitCount());
    NetworkStatePacker reader(received, nullptr, previous.data(), previous.size(), true);
    float a = -7, b = -7;
    bool c = false;
    reader.Serialize(a, 1e-5f);
    reader.Serialize(b, 1e-5f);
    reader.Serialize(c);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.5f);
    EXPECT_TRUE(c);
    EXPECT_TRUE(reader.IsValid());
    EXPECT_FALSE(reader.HasChanged()); // reads never set it
}

TEST(NetworkStatePacker, BoolsAndShortPreviousStates) {
    struct Case {
        std::vector<uint8_t> previous;
        bool value;
        bool changed;
    };
    // A previous state too short for the item compares against 0 / false.
    const Case cases[] = {{{1}, true, false}, {{0}, true, true}, {{}, false, false}, {{}, true, true}};
    for (const Case& c : cases) {
        NetworkBitStream stream;
        uint8_t anchor = 0;
        NetworkStatePacker packer(stream, nullptr, c.previous.empty() ? &anchor : c.previous.data(), c.previous.size(),
                                  false);
        bool value = c.value;
        packer.Serialize(value);
        EXPECT_EQ(packer.HasChanged(), c.changed) << c.value << " after " << c.previous.size() << " bytes";
        EXPECT_EQ(stream.GetBitCount(), 1u);
    }
    NetworkBitStream stream;
    uint8_t anchor = 0;
    NetworkStatePacker packer(stream, nullptr, &anchor, 0, false);
    float zero = 0.000001f;
    packer.Serialize(zero, 1e-5f);
    EXPECT_FALSE(packer.HasChanged());
}

TEST(NetworkStatePacker, WithoutAPreviousStateEveryItemIsSentWhole) {
    NetworkBitStream stream;
    NetworkStatePacker writer(stream, nullptr, nullptr, 0, false);
    Vector3f position{1, 2, 3};
    Quaternionf rotation{0, 0, 0, 1};
    bool flag = false;
    writer.Serialize(position, 1e-5f);
    writer.Serialize(rotation, 1e-4f);
    writer.Serialize(flag);
    EXPECT_TRUE(writer.HasChanged());
    EXPECT_EQ(stream.GetBitCount(), 7u * 32 + 1);

    NetworkBitStream received(stream.GetBytes().data(), stream.GetBitCount());
    NetworkStatePacker reader(received, nullptr, nullptr, 0, true);
    Vector3f back{0, 0, 0};
    Quaternionf backRotation{9, 9, 9, 9};
    bool backFlag = true;
    reader.Serialize(back, 1e-5f);
    reader.Serialize(backRotation, 1e-4f);
    reader.Serialize(backFlag);
    EXPECT_EQ(back, position);
    EXPECT_EQ(backRotation.w, 1.0f);
    EXPECT_FALSE(backFlag);
    EXPECT_TRUE(reader.IsValid());
}

TEST(NetworkStatePacker, ARunOutReadIsInvalidAndKeepsThePreviousValue) {
    std::vector<uint8_t> previous = FloatBytes({4.0f, 5.0f});
    NetworkBitStream stream;
    stream.WriteBit(true);
    stream.WriteBits32(0x3F800000u); // 1.0f
    stream.WriteBit(true);
    stream.WriteBit(false); // a changed float cut off after three more bits
    stream.WriteBit(false);
    NetworkBitStream received(stream.GetBytes().data(), stream.GetBitCount());
    dynamic_array<uint8_t> next;
    NetworkStatePacker reader(received, &next, previous.data(), previous.size(), true);
    float first = 0, second = 0;
    reader.Serialize(first, 0.01f);
    EXPECT_TRUE(reader.IsValid());
    reader.Serialize(second, 0.01f);
    EXPECT_FALSE(reader.IsValid());
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 5.0f);
    EXPECT_EQ(std::vector<uint8_t>(next.begin(), next.end()), FloatBytes({1.0f, 5.0f}));
}
