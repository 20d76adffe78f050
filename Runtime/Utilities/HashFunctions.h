#pragma once

#include <cstddef>
#include <cstdint>

// Checksums and non-cryptographic hashes shared by the engine. All of them read bytes, never words,
// so results do not depend on the alignment of the data.

// CRC-32 as in IEEE 802.3 and zlib: Crc32Finish(Crc32Update(Crc32Init(), data, n)).
uint32_t Crc32Init();
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count);
uint32_t Crc32Finish(uint32_t crc);

// FNV-1a over a zero-terminated text followed by an avalanche step; the input manager keys axis names
// with it. Bytes are taken as signed chars, so texts above 0x7F hash as the original engine did.
uint32_t HashString(const char* text);

// MurmurHash64A (the 64-bit MurmurHash2).
uint64_t Hash64WithSeed(const void* data, size_t length, uint64_t seed);

// MurmurHash2A, the incremental 32-bit MurmurHash2.
uint32_t Hash32WithSeed(const void* data, size_t length, uint32_t seed);

// SpookyHash version 2, 128-bit. `seed1` and `seed2` are the seeds on entry and the two hash words on
// return.
void SpookyHash128(const void* data, size_t length, uint64_t* seed1, uint64_t* seed2);
