#pragma once

#include "Runtime/Memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

// Compression kinds of archive and block flags (low six bits).
enum CompressionKind : int {
    kCompressionNone = 0,
    kCompressionLzma = 1, // 5 property bytes, then the raw LZMA stream
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3, // LZ4 block format from the high-compression encoder
    kCompressionKindCount = 5,
};

// One-call and incremental compression of one kind. Sizes passed by reference are capacities on entry and
// byte counts (consumed / produced) on return.
class ICompressor {
public:
    virtual ~ICompressor() = default;
    virtual int GetCompressionKind() const = 0;
    // Worst-case output size for an input of `size` bytes.
    virtual size_t GetMaxCompressedSize(size_t size) const = 0;
    virtual bool Compress(const void* input, size_t inputSize, void* output, size_t& outputSize, int level) = 0;
    virtual bool BeginStream(void*& state, int level) = 0;
    virtual void EndStream(void* state) = 0;
    virtual bool CompressStream(void* state, const void* input, size_t& inputSize, void* output, size_t& outputSize,
                                bool finish) = 0;
};

// Decoding of one kind. Safe to share between threads: one-call decoding keeps its state on the stack and
// stream states belong to the caller.
class IDecompressor {
public:
    virtual ~IDecompressor() = default;
    virtual int GetCompressionKind() const = 0;
    // Decodes one complete unit into a buffer of known capacity.
    virtual bool Decompress(const void* input, size_t& inputSize, void* output, size_t& outputSize) = 0;
    // Creates the state when `state` is null, else resets it. `decodedSize` is the most the stream can
    // decode to (its block's size): the decoder's memory is bounded by it, not by what the stream asks for.
    virtual bool BeginStream(void*& state, uint64_t decodedSize) = 0;
    virtual void EndStream(void* state) = 0;
    virtual bool DecompressStream(void* state, const void* input, size_t& inputSize, void* output, size_t& outputSize,
                                  bool finish) = 0;
};

// Kind 2 gives an LZ4 compressor allocated under `label`; every other kind gives null.
ICompressor* CreateCompressor(int kind, MemoryLabel label);
// Kind 1 gives the LZMA decoder, kinds 2 and 3 the LZ4 decoder, every other kind null.
IDecompressor* CreateDecompressor(int kind, MemoryLabel label);
// Destroys an object made by the two factories, under the label it was made with; null is ignored.
void DestroyCompressor(ICompressor* compressor, MemoryLabel label);
void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label);
