#include "Runtime/VirtualFileSystem/Compression.h"

#include "Runtime/Memory/MemoryManager.h"

#include <lz4.h>

#include <algorithm>
#include <new>

extern "C" {
#include <lzma/LzmaDec.h>
}

namespace {

// LZ4 works with signed 32-bit sizes.
constexpr size_t kLz4SizeLimit = 0x7fffffff;
constexpr unsigned kLzmaPropertySize = LZMA_PROPS_SIZE;
// The largest dictionary the LZMA encoder writes (it refuses more than 1 GiB): properties that ask for
// more were not written by it, and the stream is taken as damaged.
constexpr uint32_t kLzmaMaxDictionary = uint32_t(1) << 30;

uint32_t LzmaDictionary(const uint8_t* properties) {
    return uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) | (uint32_t(properties[3]) << 16) |
           (uint32_t(properties[4]) << 24);
}

class Lz4Compressor final : public ICompressor {
public:
    int GetCompressionKind() const override { return kCompressionLz4; }
    size_t GetMaxCompressedSize(size_t size) const override {
        return size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE) ? 0 : size + size / 255 + 16;
    }
    bool Compress(const void* input, size_t inputSize, void* output, size_t& outputSize, int) override {
        if (inputSize >= kLz4SizeLimit || outputSize >= kLz4SizeLimit) {
            return false;
        }
        int result = LZ4_compress_default(static_cast<const char*>(input), static_cast<char*>(output),
                                          static_cast<int>(inputSize), static_cast<int>(outputSize));
        outputSize = result > 0 ? static_cast<size_t>(result) : 0;
        return result > 0;
    }
    bool BeginStream(void*&, int) override { return false; }
    void EndStream(void*) override {}
    bool CompressStream(void*, const void*, size_t&, void*, size_t&, bool) override { return false; }
};

class Lz4Decompressor final : public IDecompressor {
public:
    int GetCompressionKind() const override { return kCompressionLz4; }
    bool Decompress(const void* input, size_t& inputSize, void* output, size_t& outputSize) override {
        if (inputSize >= kLz4SizeLimit || outputSize >= kLz4SizeLimit) {
            return false;
        }
        int result = LZ4_decompress_safe(static_cast<const char*>(input), static_cast<char*>(output),
                                         static_cast<int>(inputSize), static_cast<int>(outputSize));
        outputSize = result > 0 ? static_cast<size_t>(result) : 0;
        return result > 0;
    }
    bool BeginStream(void*&, uint64_t) override { return false; }
    void EndStream(void*) override {}
    bool DecompressStream(void*, const void*, size_t&, void*, size_t&, bool) override { return false; }
};

void* LzmaAlloc(void*, size_t size) {
    return EngineAllocate(size, kMemFile, 16, "", __LINE__);
}
void LzmaFree(void*, void* address) {
    if (address != nullptr) {
        EngineFree(address, kMemFile);
    }
}
ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState {
    CLzmaDec decoder;
    uint64_t decodedSize;
    bool initialised;
    bool tablesAllocated;
};

class LzmaDecompressor final : public IDecompressor {
public:
    int GetCompressionKind() const override { return kCompressionLzma; }

    bool Decompress(const void* input, size_t& inputSize, void* output, size_t& outputSize) override {
        if (inputSize < kLzmaPropertySize) {
            return false;
        }
        const Byte* bytes = static_cast<const Byte*>(input);
        // One-call decoding uses the output as its dictionary; the properties are still checked, so that a
        // block is refused alike whole or streamed.
        if (LzmaDictionary(bytes) > kLzmaMaxDictionary) {
            return false;
        }
        SizeT produced = outputSize;
        SizeT consumed = inputSize - kLzmaPropertySize;
        ELzmaStatus status;
        SRes result = LzmaDecode(static_cast<Byte*>(output), &produced, bytes + kLzmaPropertySize, &consumed, bytes,
                                 kLzmaPropertySize, LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
        if (result != SZ_OK) {
            return false;
        }
        inputSize = consumed + kLzmaPropertySize;
        outputSize = produced;
        return true;
    }

    bool BeginStream(void*& state, uint64_t decodedSize) override {
        LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
        if (stream == nullptr) {
            stream = new (EngineAllocate(sizeof(LzmaStreamState), kMemFile, 16, "", __LINE__)) LzmaStreamState();
            LzmaDec_Construct(&stream->decoder);
            state = stream;
        } else if (stream->tablesAllocated) {
            LzmaDec_Free(&stream->decoder, &g_LzmaAllocator);
            LzmaDec_Construct(&stream->decoder);
        }
        stream->decodedSize = decodedSize;
        stream->tablesAllocated = false;
        stream->initialised = false;
        return true;
    }

    void EndStream(void* state) override {
        LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
        if (stream == nullptr) {
            return;
        }
        if (stream->tablesAllocated) {
            LzmaDec_Free(&stream->decoder, &g_LzmaAllocator);
        }
        EngineFree(stream, kMemFile);
    }

    bool DecompressStream(void* state, const void* input, size_t& inputSize, void* output, size_t& outputSize,
                          bool finish) override {
        LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
        if (stream == nullptr) {
            return false;
        }
        const Byte* in = static_cast<const Byte*>(input);
        size_t consumed = 0;
        if (!stream->initialised) {
            if (inputSize < kLzmaPropertySize) {
                return false;
            }
            // The stream never looks further back than it has decoded, so a dictionary of the decoded size
            // holds all it can refer to; the properties alone would size it from the file.
            uint32_t dictionary = LzmaDictionary(in);
            if (dictionary > kLzmaMaxDictionary) {
                return false;
            }
            dictionary = uint32_t(std::min<uint64_t>(dictionary, stream->decodedSize));
            Byte properties[kLzmaPropertySize] = {in[0], Byte(dictionary), Byte(dictionary >> 8),
                                                  Byte(dictionary >> 16), Byte(dictionary >> 24)};
            if (LzmaDec_Allocate(&stream->decoder, properties, kLzmaPropertySize, &g_LzmaAllocator) != SZ_OK) {
                return false;
            }
            stream->tablesAllocated = true;
            LzmaDec_Init(&stream->decoder);
            stream->initialised = true;
            consumed = kLzmaPropertySize;
        }
        size_t produced = 0;
        while (produced < outputSize) {
            SizeT outCount = outputSize - produced;
            SizeT inCount = inputSize - consumed;
            ELzmaStatus status;
            SRes result =
                LzmaDec_DecodeToBuf(&stream->decoder, static_cast<Byte*>(output) + produced, &outCount, in + consumed,
                                    &inCount, finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
            if (result != SZ_OK) {
                return false;
            }
            consumed += inCount;
            produced += outCount;
            if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT) {
                break;
            }
            if (inCount == 0 && outCount == 0) {
                break; // no progress is possible with what was given
            }
        }
        inputSize = consumed;
        outputSize = produced;
        return true;
    }
};

template <class T>
T* NewUnder(MemoryLabel label) {
    return new (EngineAllocate(sizeof(T), label, alignof(T), "", __LINE__)) T();
}

} // namespace

ICompressor* CreateCompressor(int kind, MemoryLabel label) {
    if (kind == kCompressionLz4) {
        return NewUnder<Lz4Compressor>(label);
    }
    return nullptr;
}

IDecompressor* CreateDecompressor(int kind, MemoryLabel label) {
    switch (kind) {
        case kCompressionLzma:
            return NewUnder<LzmaDecompressor>(label);
        case kCompressionLz4:
        case kCompressionLz4HC:
            return NewUnder<Lz4Decompressor>(label);
        default:
            return nullptr;
    }
}

void DestroyCompressor(ICompressor* compressor, MemoryLabel label) {
    if (compressor != nullptr) {
        compressor->~ICompressor();
        EngineFree(compressor, label);
    }
}

void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label) {
    if (decompressor != nullptr) {
        decompressor->~IDecompressor();
        EngineFree(decompressor, label);
    }
}
