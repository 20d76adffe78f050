// Procedural output cache files, as the worker reads them back from the bundle cache: the input is a whole
// file. Its header is parsed and checked against the file's length; only a file that passes is
// decompressed, into a block of exactly the size its header describes, which must stay within LZ4's reach
// of the file (no header can make the reader allocate more), and the pixels must fill that block exactly.
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Procedural/ProceduralCache.h"
#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    ProceduralCache::FileHeader header;
    if (!ProceduralCache::ParseHeader(data, size, header)) {
        FUZZ_CHECK(size < ProceduralCache::kHeaderSize);
        return 0;
    }
    if (!ProceduralCache::IsValidFile(header, size)) {
        return 0;
    }
    const uint64_t compressed = size - ProceduralCache::kHeaderSize;
    FUZZ_CHECK(header.compressedSize == compressed);
    FUZZ_CHECK(header.uncompressedSize <= 255 * compressed + 16);
    const int32_t levels = header.mipCount == 0 ? CalculateMipCount(header.width, header.height, 1) : header.mipCount;
    FUZZ_CHECK(header.uncompressedSize ==
               static_cast<uint64_t>(
                   ComputeMipChainSize(header.width, header.height, MapSubstanceOutputFormat(header.format), levels)));

    SubstanceGeneratedOutput output;
    const bool read = ProceduralCache::DecompressFile(data, header, output);
    // The same block through the decompressor alone, with room for one byte more: it must fill U exactly.
    std::vector<uint8_t> plain(size_t(header.uncompressedSize) + 1);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
    size_t in = header.compressedSize;
    size_t out = plain.size();
    const bool fills = decompressor->Decompress(data + ProceduralCache::kHeaderSize, in, plain.data(), out) &&
                       out == header.uncompressedSize;
    DestroyDecompressor(decompressor, kMemTempAlloc);
    FUZZ_CHECK(read == fills);
    if (read) {
        FUZZ_CHECK(output.width == header.width && output.height == header.height);
        FUZZ_CHECK(std::equal(plain.begin(), plain.begin() + ptrdiff_t(out), output.pixels));
        FreeSubstanceOutputPixels(output);
    } else {
        FUZZ_CHECK(output.pixels == nullptr);
    }
    return 0;
}
