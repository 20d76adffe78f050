#include "Runtime/Graphics/Procedural/ProceduralCache.h"

#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/Graphics/Procedural/SubstanceSystem.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Platform/ShellPaths.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"

#include <algorithm>
#include <cstring>

namespace ProceduralCache {

namespace {

constexpr int32_t kMaxSide = 16384; // beyond the largest texture, and keeps every size below 2^31

uint32_t ReadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// "<digits>.cache" directly inside the folder.
bool IsOwnCacheFile(const std::string& folder, const std::string& path) {
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/') {
        return false;
    }
    const std::string name = path.substr(folder.size() + 1);
    const size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || name.substr(dot) != ".cache" || dot > 10) {
        return false;
    }
    return std::all_of(name.begin(), name.begin() + static_cast<ptrdiff_t>(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}

void RemovePath(std::vector<std::string>& list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

BundleCacheStore* Store() {
    return GetBundleCache().GetStore();
}

} // namespace

std::string FolderLeafName(const Hash128& hash) {
    std::string name;
    for (uint8_t byte : hash.bytes) {
        name += std::to_string(static_cast<unsigned>(byte));
    }
    return name;
}

std::string FolderName(const Hash128& hash) {
    return GetCachePath(FolderLeafName(hash), true);
}

std::string FileName(const ProceduralOutputDesc& output) {
    return std::to_string(output.PackageUID()) + ".cache";
}

bool ParseHeader(const uint8_t* bytes, size_t size, FileHeader& header) {
    if (size < kHeaderSize) {
        return false;
    }
    header.magic = ReadU32(bytes);
    header.width = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    header.height = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    header.format = bytes[8];
    header.secondByte = bytes[9];
    header.mipCount = bytes[10];
    header.compressedSize = ReadU32(bytes + 12);
    header.uncompressedSize = ReadU32(bytes + 16);
    return true;
}

bool IsValidFile(const FileHeader& header, uint64_t fileLength) {
    const uint64_t compressed = header.compressedSize;
    const uint64_t uncompressed = header.uncompressedSize;
    if (header.magic != kMagic || fileLength != compressed + kHeaderSize || compressed == 0 || uncompressed == 0 ||
        uncompressed > 255 * compressed + 16) {
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide) {
        return false;
    }
    const int32_t chain = CalculateMipCount(header.width, header.height, 1);
    if (header.mipCount > chain) {
        return false;
    }
    const int32_t mipCount = header.mipCount == 0 ? chain : header.mipCount;
    const int32_t format = MapSubstanceOutputFormat(header.format);
    return uncompressed == static_cast<uint64_t>(ComputeMipChainSize(header.width, header.height, format, mipCount));
}

bool DecompressFile(const uint8_t* bytes, const FileHeader& header, SubstanceGeneratedOutput& output) {
    auto* pixels = static_cast<uint8_t*>(OnMalloc(header.uncompressedSize, 16));
    if (pixels == nullptr) {
        return false;
    }
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
    size_t inputSize = header.compressedSize;
    size_t outputSize = header.uncompressedSize;
    const bool ok = decompressor != nullptr &&
                    decompressor->Decompress(bytes + kHeaderSize, inputSize, pixels, outputSize) &&
                    outputSize == header.uncompressedSize;
    DestroyDecompressor(decompressor, kMemTempAlloc);
    if (!ok) {
        EngineFree(pixels, kMemSubstance);
        return false;
    }
    output.pixels = pixels;
    output.width = header.width;
    output.height = header.height;
    output.format = header.format;
    output.secondByte = header.secondByte;
    output.mipCount = header.mipCount;
    return true;
}

std::vector<std::string> ReadIndex(const std::string& folder) {
    uint64_t time = 0;
    std::vector<std::string> lines;
    std::vector<std::string> list;
    if (!ReadEntryInfo(folder, time, &lines)) {
        return list;
    }
    // An edited index must never make the cache read, delete or register files outside its folder.
    for (const std::string& line : lines) {
        if (IsOwnCacheFile(folder, line) && std::find(list.begin(), list.end(), line) == list.end()) {
            list.push_back(line);
        }
    }
    return list;
}

bool ReadTexture(const ProceduralMaterialState&, std::string& path,
                 std::map<int32_t, SubstanceGeneratedOutput>& results, const std::string& folder,
                 const ProceduralOutputDesc& output, bool headerOnly) {
    path = folder + "/" + FileName(output);
    // One open for the header and the block: the file is read once, whole.
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileRead)) {
        return false;
    }
    const uint64_t length = file.GetLength();
    uint8_t headerBytes[kHeaderSize];
    uint64_t got = 0;
    FileHeader header;
    if (length < kHeaderSize || !file.ReadAt(0, kHeaderSize, headerBytes, &got) || got != kHeaderSize ||
        !ParseHeader(headerBytes, kHeaderSize, header)) {
        return false;
    }
    const bool valid = IsValidFile(header, length);
    if (headerOnly || !valid) {
        return valid;
    }
    auto* bytes = static_cast<uint8_t*>(EngineAllocateWithOptions(
        static_cast<size_t>(length), 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    SubstanceGeneratedOutput generated;
    const bool read = bytes != nullptr && file.ReadAt(0, length, bytes, &got) && got == length &&
                      DecompressFile(bytes, header, generated);
    EngineFree(bytes, kMemTempAlloc);
    file.Close();
    auto existing = results.find(output.textureID);
    if (existing != results.end()) {
        FreeSubstanceOutputPixels(existing->second);
        results.erase(existing);
    }
    if (!read) {
        return false;
    }
    results[output.textureID] = generated;
    return true;
}

bool ReadAll(ProceduralMaterialState& state, std::set<uint32_t>& cachedSet,
             std::map<int32_t, SubstanceGeneratedOutput>& results) {
    if ((state.loadingBehavior != LoadGenerateCached && state.loadingBehavior != LoadIdleCached) ||
        state.Has(kProceduralInputsChanged)) {
        return false;
    }
    const std::string folder = FolderName(state.hash);
    if (folder.empty()) {
        return false;
    }
    std::vector<std::string> list = ReadIndex(folder);
    if (list.empty()) {
        return false;
    }
    std::map<int32_t, SubstanceGeneratedOutput> local;
    bool all = true;
    for (const ProceduralOutputDesc& output : state.outputs) {
        if (output.textureID == 0) {
            continue;
        }
        std::string path;
        if (ReadTexture(state, path, local, folder, output, false)) {
            cachedSet.insert(output.PackageUID());
        } else {
            DeletePathRecursively(path);
            RemovePath(list, path);
            all = false;
        }
    }
    for (auto& [textureID, output] : results) {
        FreeSubstanceOutputPixels(output);
    }
    results = std::move(local);
    if (list.empty()) {
        DeletePathRecursively(folder);
        return false;
    }
    const uint64_t now = CacheTimeNow();
    WriteEntryInfo(folder, list, now);
    if (BundleCacheStore* store = Store()) {
        store->TouchEntry(folder, now);
    }
    return all;
}

uint8_t* EncodeFile(const SubstanceGeneratedOutput& generated, int32_t textureFormat, size_t& size) {
    size = 0;
    const int32_t chain = CalculateMipCount(generated.width, generated.height, 1);
    if (generated.pixels == nullptr || generated.width == 0 || generated.height == 0 || generated.mipCount > chain) {
        return nullptr;
    }
    const int32_t mipCount = generated.mipCount == 0 ? chain : generated.mipCount;
    const int32_t uncompressed = ComputeMipChainSize(generated.width, generated.height, textureFormat, mipCount);
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    const size_t bound =
        compressor != nullptr ? compressor->GetMaxCompressedSize(static_cast<size_t>(uncompressed)) : 0;
    auto* file = static_cast<uint8_t*>(EngineAllocateWithOptions(bound + kHeaderSize, 16, kMemTempAlloc,
                                                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (file == nullptr) {
        DestroyCompressor(compressor, kMemTempAlloc);
        ReportLogMessageFormatted(kLogModeError, "Could not allocate %d bytes for cache data compression",
                                  static_cast<int32_t>(bound));
        return nullptr;
    }
    size_t compressed = bound;
    const bool packed = uncompressed > 0 && compressor->Compress(generated.pixels, static_cast<size_t>(uncompressed),
                                                                 file + kHeaderSize, compressed, 1);
    DestroyCompressor(compressor, kMemTempAlloc);
    if (!packed || compressed == 0) {
        ReportError("LZ4 compression failure during cache data compression");
        EngineFree(file, kMemTempAlloc);
        return nullptr;
    }
    WriteU32(file, kMagic);
    file[4] = static_cast<uint8_t>(generated.width);
    file[5] = static_cast<uint8_t>(generated.width >> 8);
    file[6] = static_cast<uint8_t>(generated.height);
    file[7] = static_cast<uint8_t>(generated.height >> 8);
    file[8] = generated.format;
    file[9] = generated.secondByte;
    file[10] = generated.mipCount;
    file[11] = 0;
    WriteU32(file + 12, static_cast<uint32_t>(compressed));
    WriteU32(file + 16, static_cast<uint32_t>(uncompressed));
    size = compressed + kHeaderSize;
    return file;
}

bool WriteTexture(const ProceduralMaterialState&, std::string& path, const std::string& folder,
                  const ProceduralOutputDesc& output, const SubstanceGeneratedOutput& generated) {
    path = folder + "/" + FileName(output);
    if (PathIsFile(path) && (output.state == kProceduralTextureBaked || output.state == kProceduralTextureGenerated)) {
        return true;
    }
    size_t size = 0;
    uint8_t* file = EncodeFile(generated, output.textureFormat, size);
    if (file == nullptr) {
        return false;
    }
    auto done = [&](bool result) {
        EngineFree(file, kMemTempAlloc);
        return result;
    };
    BundleCacheStore* store = Store();
    if (store != nullptr && !store->MakeRoom(size)) {
        return done(false);
    }
    // Replaced whole: a kill leaves the old file or the new one, never a damaged one in its place.
    if (!ReplaceFileContents(path.c_str(), file, size)) {
        ReportError("Error while writing compressed cache data");
        return done(false);
    }
    ShellSetExcludedFromBackup(path.c_str(), true);
    return done(true);
}

void WriteAll(ProceduralMaterialState& state, const std::map<int32_t, SubstanceGeneratedOutput>& results,
              const std::set<uint32_t>& cachedSet) {
    if ((state.loadingBehavior != LoadGenerateCached && state.loadingBehavior != LoadIdleCached) ||
        state.Has(kProceduralCacheWritten) || state.Has(kProceduralInputsChanged)) {
        return;
    }
    const std::string folder = FolderName(state.hash);
    if (folder.empty()) {
        return;
    }
    std::vector<std::string> list = ReadIndex(folder);
    for (const auto& [textureID, generated] : results) {
        const auto id = textureID;  // clang 14 cannot capture a structured binding
        auto output = std::find_if(state.outputs.begin(), state.outputs.end(),
                                   [&](const ProceduralOutputDesc& d) { return d.textureID == id; });
        if (output == state.outputs.end() || cachedSet.count(output->PackageUID()) != 0) {
            continue;
        }
        std::string path;
        if (WriteTexture(state, path, folder, *output, generated)) {
            if (std::find(list.begin(), list.end(), path) == list.end()) {
                list.push_back(path);
            }
        } else {
            DeletePathRecursively(path);
            RemovePath(list, path);
        }
    }
    if (list.empty()) {
        DeletePathRecursively(folder);
        return;
    }
    if (BundleCacheStore* store = Store()) {
        for (const std::string& file : list) {
            store->AddEntry(file, static_cast<int64_t>(GetPathLength(file)));
        }
    }
    WriteEntryInfoNow(folder, list);
    state.flags |= kProceduralCacheWritten;
}

} // namespace ProceduralCache
