#include "Runtime/Utilities/HashFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t Crc32Of(const void* data, size_t n) {
    return Crc32Finish(Crc32Update(Crc32Init(), data, n));
}

// The hash-quality suite's verification code: hash keys 0..255 of length 0..255 with seed 256 - length,
// then hash the concatenated results with seed 0 and take the first four bytes.
template <class HashInto>
uint32_t VerificationCode(size_t hashBytes, HashInto hashInto) {
    std::vector<uint8_t> key(256);
    std::vector<uint8_t> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<uint8_t>(i);
        hashInto(key.data(), size_t(i), uint32_t(256 - i), &hashes[size_t(i) * hashBytes]);
    }
    std::vector<uint8_t> final(hashBytes);
    hashInto(hashes.data(), hashes.size(), 0, final.data());
    uint32_t code;
    std::memcpy(&code, final.data(), 4);
    return code;
}

} // namespace

TEST(HashFunctions, Crc32MatchesTheStandardCheckValue) {
    EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32Of("", 0), 0u);
    // Feeding in pieces gives the same result as one call.
    uint32_t crc = Crc32Update(Crc32Init(), "1234", 4);
    EXPECT_EQ(Crc32Finish(Crc32Update(crc, "56789", 5)), 0xCBF43926u);
}

TEST(HashFunctions, HashStringKnownValuesAndCaseSensitivity) {
    EXPECT_EQ(HashString(""), 0x5902879Eu);
    EXPECT_EQ(HashString("abc"), 0x02062503u);
    EXPECT_NE(HashString("Horizontal"), HashString("horizontal"));
    // Bytes above 0x7F are sign-extended before mixing, which changes the result against a plain
    // unsigned FNV-1a.
    uint32_t unsignedFnv = 0x811C9DC5u;
    unsignedFnv = (unsignedFnv ^ 0xE9u) * 16777619u;
    uint32_t h = unsignedFnv;
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    EXPECT_NE(HashString("\xE9"), h);
}

TEST(HashFunctions, MurmurHashesMatchTheirPublishedVerificationCodes) {
    EXPECT_EQ(VerificationCode(8,
                               [](const void* k, size_t n, uint32_t seed, uint8_t* out) {
                                   uint64_t h = Hash64WithSeed(k, n, seed);
                                   std::memcpy(out, &h, 8);
                               }),
              0x1F0D3804u);
    EXPECT_EQ(VerificationCode(4,
                               [](const void* k, size_t n, uint32_t seed, uint8_t* out) {
                                   uint32_t h = Hash32WithSeed(k, n, seed);
                                   std::memcpy(out, &h, 4);
                               }),
              0x7FBD4396u);
}

TEST(HashFunctions, SpookyShortFormMatchesPublishedVectors) {
    // The reference test: message bytes i + 128, seeds 0, low 32 bits of the first word.
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279,
                                 0x5bcb315e, 0x53fe88a1, 0xf9f1a233, 0xee193982};
    uint8_t buffer[512];
    for (int i = 0; i < 512; ++i) {
        buffer[i] = static_cast<uint8_t>(i + 128);
    }
    for (size_t length = 0; length < std::size(expected); ++length) {
        uint64_t a = 0, b = 0;
        SpookyHash128(buffer, length, &a, &b);
        EXPECT_EQ(static_cast<uint32_t>(a), expected[length]) << "length " << length;
    }
}

TEST(HashFunctions, SpookyBlockFormDependsOnEveryByteAndTheSeeds) {
    // 192 bytes and more take the block form; lengths land on, inside and past a block boundary.
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    for (size_t length : {192u, 200u, 287u, 288u, 300u}) {
        uint64_t a0 = 1, b0 = 2;
        SpookyHash128(data.data(), length, &a0, &b0);
        for (size_t flip : {size_t(0), length / 2, length - 1}) {
            std::vector<uint8_t> copy(data.begin(), data.begin() + length);
            copy[flip] ^= 1;
            uint64_t a = 1, b = 2;
            SpookyHash128(copy.data(), length, &a, &b);
            EXPECT_TRUE(a != a0 || b != b0) << "length " << length << " byte " << flip;
        }
        uint64_t a = 1, b = 3;
        SpookyHash128(data.data(), length, &a, &b);
        EXPECT_TRUE(a != a0 || b != b0);
    }
    // A longer message that shares a prefix hashes differently (the tail length is mixed in).
    uint64_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    std::vector<uint8_t> zeros(240, 0);
    SpookyHash128(zeros.data(), 239, &a1, &b1);
    SpookyHash128(zeros.data(), 240, &a2, &b2);
    EXPECT_TRUE(a1 != a2 || b1 != b2);
}
