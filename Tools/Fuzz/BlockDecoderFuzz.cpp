// The block decoders: LZ4 and LZMA in one call, LZMA as a stream fed in pieces, and a block of any kind
// read through the archive reader, which takes its sizes from the block table. Decoders never write
// beyond the room they are given nor claim more input than they had; the two LZMA ways agree; what LZ4
// decodes compresses and decodes back to itself.
//
// Input: one byte of mode, a 32-bit decoded size (little-endian, taken modulo 1 MiB + 1), the block.
//   mode bits 0-1: 0 LZ4 in one call, 1 LZMA in one call (and as a stream), 2 LZMA as a stream, 3 an
//   archive of this one block; bits 2-3 the archive block's kind (0 stored, 1 LZMA, 2 LZ4, 3 LZ4 high
//   compression); bit 4 the block is streamed; bits 5-7 the stream's piece sizes.
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kMaxDecoded = 1 << 20;

struct Decoders {
    IDecompressor* lz4 = CreateDecompressor(kCompressionLz4, kMemFile);
    IDecompressor* lzma = CreateDecompressor(kCompressionLzma, kMemFile);
    ICompressor* lz4Compressor = CreateCompressor(kCompressionLz4, kMemFile);
};

Decoders& GetDecoders() {
    static Decoders* decoders = new Decoders();
    return *decoders;
}

bool DecodeOnce(IDecompressor* decoder, std::span<const uint8_t> block, std::vector<uint8_t>& out) {
    size_t inSize = block.size();
    size_t outSize = out.size();
    bool ok = decoder->Decompress(block.data(), inSize, out.data(), outSize);
    if (ok) {
        FUZZ_CHECK(inSize <= block.size());
        FUZZ_CHECK(outSize <= out.size());
        out.resize(outSize);
    }
    return ok;
}

// The block handed over `piece` bytes at a time into windows of `window` bytes, as the archive reader
// does with its 128 KiB pieces; the last call finishes the stream.
bool DecodeStream(std::span<const uint8_t> block, size_t capacity, size_t piece, size_t window,
                  std::vector<uint8_t>& out) {
    // The decoder's memory is bounded by the decoded size it is told, whatever the properties ask for.
    IDecompressor* decoder = GetDecoders().lzma;
    void* state = nullptr;
    FUZZ_CHECK(decoder->BeginStream(state, capacity));
    out.assign(capacity, 0);
    size_t consumed = 0;
    size_t produced = 0;
    bool ok = true;
    while (produced < capacity) {
        // The decoder starts only with all 5 property bytes.
        size_t inSize = std::min(consumed == 0 ? std::max<size_t>(piece, 5) : piece, block.size() - consumed);
        size_t outSize = std::min(window, capacity - produced);
        bool finish = consumed + inSize == block.size();
        ok = decoder->DecompressStream(state, block.data() + consumed, inSize, out.data() + produced, outSize, finish);
        if (!ok) {
            break;
        }
        FUZZ_CHECK(inSize <= block.size() - consumed);
        FUZZ_CHECK(outSize <= capacity - produced);
        consumed += inSize;
        produced += outSize;
        if (inSize == 0 && outSize == 0) {
            break;
        }
    }
    decoder->EndStream(state);
    out.resize(produced);
    return ok;
}

void RoundTripLz4(const std::vector<uint8_t>& decoded) {
    if (decoded.empty()) {
        return;
    }
    ICompressor* compressor = GetDecoders().lz4Compressor;
    std::vector<uint8_t> packed(compressor->GetMaxCompressedSize(decoded.size()));
    size_t packedSize = packed.size();
    FUZZ_CHECK(compressor->Compress(decoded.data(), decoded.size(), packed.data(), packedSize, 1));
    std::vector<uint8_t> again(decoded.size());
    FUZZ_CHECK(DecodeOnce(GetDecoders().lz4, std::span<const uint8_t>(packed.data(), packedSize), again));
    FUZZ_CHECK(again == decoded);
}

// One block of `kind` under a current-form header, with one node over all of it, read back in order.
void ReadArchiveBlock(std::span<const uint8_t> block, uint32_t decodedSize, int kind, bool streamed) {
    ArchiveHeader header;
    header.flags = kArchiveHasDirectory;
    ArchiveBlockTable blocks(kMemFile);
    blocks.push_back({decodedSize, uint32_t(block.size()), uint16_t(kind | (streamed ? kArchiveBlockStreamed : 0))});
    ArchiveDirectory nodes;
    nodes.push_back({0, decodedSize, 0, "block"});
    uint64_t infoSize = GetArchiveBlocksInfoSize(blocks.size()) + GetArchiveDirectorySize(nodes);
    header.storedInfoSize = header.infoSize = uint32_t(infoSize);
    header.archiveSize = header.GetHeaderSize() + infoSize + block.size();

    MemoryFileData* data = NewShared<SingleBlockMemoryFileData>(kMemFile, nullptr, 0, false);
    MemoryFile file(kMemFile, data, kFileReadWrite);
    ThreadSharedObject::Release(data);
    FileAccessor out;
    uint8_t hash[16] = {};
    uint64_t written = 0;
    FUZZ_CHECK(out.Open(MakeFileAdapterEntry(kMemFile, &file, false), kFileReadWrite));
    FUZZ_CHECK(WriteArchiveHeader(out, header) && WriteArchiveBlocksInfo(out, hash, blocks) &&
               WriteArchiveDirectory(out, nodes));
    FUZZ_CHECK(block.empty() || (out.Write(block.size(), block.data(), &written) && written == block.size()));
    out.Close();

    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    if (reader->ReadHeader(MakeFileAdapterEntry(kMemFile, &file, false), 0) == kArchiveParseDone) {
        std::vector<uint8_t> piece(65536);
        for (uint64_t position = 0; position < decodedSize;) {
            uint64_t got = 0;
            if (!reader->Read(position, piece.size(), piece.data(), &got) || got == 0) {
                break;
            }
            FUZZ_CHECK(got <= piece.size());
            position += got;
        }
        reader->Close();
    }
    ThreadSharedObject::Release(reader);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzEngine();
    GetDecoders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    FuzzInput input(data, size);
    uint8_t mode = input.Byte();
    uint32_t decodedSize = input.U32() % (kMaxDecoded + 1);
    // Its own copy of the block, so that reading past it is caught.
    std::vector<uint8_t> copy(input.Rest().begin(), input.Rest().end());
    std::span<const uint8_t> block(copy);
    size_t piece = size_t(1) << (2 * ((mode >> 5) & 7) + 1); // 2 bytes to 32 KiB
    size_t window = std::max<size_t>(1, decodedSize >> ((mode >> 5) & 7));

    switch (mode & 3) {
        case 0: {
            std::vector<uint8_t> out(decodedSize);
            if (DecodeOnce(GetDecoders().lz4, block, out)) {
                RoundTripLz4(out);
            }
            break;
        }
        case 1: {
            std::vector<uint8_t> whole(decodedSize);
            std::vector<uint8_t> streamed;
            if (DecodeOnce(GetDecoders().lzma, block, whole) &&
                DecodeStream(block, decodedSize, piece, window, streamed)) {
                size_t common = std::min(whole.size(), streamed.size());
                FUZZ_CHECK(std::equal(whole.begin(), whole.begin() + ptrdiff_t(common), streamed.begin()));
            }
            break;
        }
        case 2: {
            std::vector<uint8_t> streamed;
            DecodeStream(block, decodedSize, piece, window, streamed);
            break;
        }
        default:
            ReadArchiveBlock(block, decodedSize, (mode >> 2) & 3, (mode & 0x10) != 0);
            break;
    }
    return 0;
}
