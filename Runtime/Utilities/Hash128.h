#pragma once

#include <cstdint>
#include <string>

// A 128-bit hash value; all zero is the empty hash.
struct Hash128 {
    union {
        uint8_t bytes[16];
        uint32_t words[4];
        uint64_t u64[2];
    };

    Hash128() : u64{0, 0} {}
    Hash128(uint64_t low, uint64_t high) : u64{low, high} {}

    void Clear() { u64[0] = u64[1] = 0; }
    bool IsValid() const { return (u64[0] | u64[1]) != 0; }

    friend bool operator==(const Hash128& a, const Hash128& b) { return a.u64[0] == b.u64[0] && a.u64[1] == b.u64[1]; }

    // Stored as "Hash128": sixteen single bytes "bytes[0]" to "bytes[15]", its memory bytes.
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        static constexpr const char* kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i) {
            transfer.Transfer(bytes[i], kNames[i]);
        }
    }
};

static_assert(sizeof(Hash128) == 16);

// 32 lowercase hexadecimal digits, two per byte in memory order.
std::string Hash128ToString(const Hash128& hash);

// The four words stored in this order in machine byte order, then converted as above.
std::string Hash128ToStringFromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
