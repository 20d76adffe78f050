#pragma once

// Where procedural materials with loading behaviour 4 or 5 keep their generated outputs: a folder of the
// downloaded-bundle cache named after the material's hash, an "__info" index of its files and one
// LZ4-compressed "<package UID>.cache" file per output. Files are untrusted: a file is used only when
// its header agrees with its length and with the size of the pixels it describes, and any other file is
// deleted so that its output is computed again. Worker thread.

#include "Runtime/Graphics/Procedural/ProceduralMaterialState.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ProceduralCache {

constexpr uint32_t kMagic = 0xF0000D01u;
constexpr size_t kHeaderSize = 20;

// The 16 bytes of the hash, each as an unsigned decimal number, one after another without separators.
std::string FolderLeafName(const Hash128& hash);
// That folder inside the bundle cache's root, created when missing; empty when it cannot be made.
std::string FolderName(const Hash128& hash);
// "<package UID>.cache".
std::string FileName(const ProceduralOutputDesc& output);

// A cache file's header, read from its first 20 bytes.
struct FileHeader {
    uint32_t magic = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 0; // engine output format
    uint8_t secondByte = 0;
    uint8_t mipCount = 0; // 0 = the full chain
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};
// The header of a whole file's bytes; false when they are fewer than 20.
bool ParseHeader(const uint8_t* bytes, size_t size, FileHeader& header);
// Whether a file of that length with that header may be decompressed: the magic, the length C + 20, and U
// being the exact size of the pixels the header describes (and within LZ4's reach of C).
bool IsValidFile(const FileHeader& header, uint64_t fileLength);
// Decompresses a whole valid file's block into a new OnMalloc block of exactly U bytes; false (nothing
// allocated) when the block does not decompress to exactly U bytes.
bool DecompressFile(const uint8_t* bytes, const FileHeader& header, SubstanceGeneratedOutput& output);

// The index's file list with only the lines that name a "<digits>.cache" file of this folder.
std::vector<std::string> ReadIndex(const std::string& folder);

bool ReadTexture(const ProceduralMaterialState& state, std::string& path,
                 std::map<int32_t, SubstanceGeneratedOutput>& results, const std::string& folder,
                 const ProceduralOutputDesc& output, bool headerOnly);
// Reads every output into `results` (replacing what it held); true only when every one was read.
bool ReadAll(ProceduralMaterialState& state, std::set<uint32_t>& cachedSet,
             std::map<int32_t, SubstanceGeneratedOutput>& results);
// A whole file for a generated output whose pixels are in `textureFormat`: a new kMemTempAlloc block of
// `size` bytes, or null (reported) when the output is empty or cannot be compressed.
uint8_t* EncodeFile(const SubstanceGeneratedOutput& generated, int32_t textureFormat, size_t& size);
bool WriteTexture(const ProceduralMaterialState& state, std::string& path, const std::string& folder,
                  const ProceduralOutputDesc& output, const SubstanceGeneratedOutput& generated);
void WriteAll(ProceduralMaterialState& state, const std::map<int32_t, SubstanceGeneratedOutput>& results,
              const std::set<uint32_t>& cachedSet);

} // namespace ProceduralCache
