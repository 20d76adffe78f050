#pragma once

// The stored archive format. Every integer is big-endian; a text is its bytes and one zero byte.
//   current form ("DirevFS", or "DirevWeb" with flag 0x100): header | info | data, or header | data | info
//   with flag 0x80; the info region (block table, then with 0x40 the directory) may be compressed.
//   legacy "DirevWeb" / "DirevRaw": one streamed block (LZMA / stored) whose decoded bytes begin with the
//   directory; legacy "DirevArchive": a header at an absolute position, then directory and block table.

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum : uint32_t {
    kArchiveInfoKindMask = 0x3f,
    kArchiveHasDirectory = 0x40,
    kArchiveInfoAtEnd = 0x80,
    kArchiveWebSignature = 0x100,
};
enum : uint16_t {
    kArchiveBlockKindMask = 0x3f,
    kArchiveBlockStreamed = 0x40,
};
enum : uint32_t {
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

constexpr uint32_t kArchiveFormatVersion = 6;

struct ArchiveHeader {
    EngineString signature = "DirevFS";
    uint32_t formatVersion = kArchiveFormatVersion;
    EngineString versionText = "5.x.x";
    EngineString revisionText = "5.3.5z8";
    uint64_t archiveSize = 0;
    uint32_t storedInfoSize = 0; // for the legacy forms: their header size or data offset
    uint32_t infoSize = 0;
    uint32_t flags = 0;

    void UseWebSignature() {
        signature = "DirevWeb";
        flags |= kArchiveWebSignature;
    }
    bool IsLegacyStream() const { return signature == "DirevWeb" || signature == "DirevRaw"; }
    uint64_t GetHeaderSize() const;
    // Relative to the archive start; with flag 0x80 and an unknown size the answer is unusable (the seek fails).
    uint64_t GetInfoOffset() const;
    uint64_t GetDataOffset() const;
    // Leading bytes needed before the block table can be read; 0 when unknown.
    uint64_t GetMetadataEnd() const;
};

struct ArchiveBlockInfo {
    uint32_t uncompressedSize = 0;
    uint32_t storedSize = 0;
    uint16_t flags = 0;
};

struct ArchiveNode {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    EngineString path;
};

using ArchiveBlockTable = dynamic_array<ArchiveBlockInfo>;
using ArchiveDirectory = std::vector<ArchiveNode, LabelAllocator<ArchiveNode, kMemFile>>;

// Parsing results.
enum : int {
    kArchiveParseDone = 0,
    kArchiveParseMoreBytes = 1,
    kArchiveParseInvalid = -1,
};

// Reads a zero-terminated text of at most `limit` bytes; false on a short read or an overlong text.
bool ReadArchiveText(FileAccessor& file, EngineString& text, size_t limit = 256);
// 0 with the signature text, 1 when the bytes end before its zero byte, -1 for a text longer than any
// signature.
int ReadArchiveSignature(FileAccessor& file, EngineString& signature);
int ReadStreamedArchiveHeader(FileAccessor& file, ArchiveHeader& header);
// Legacy "DirevWeb"/"DirevRaw" header after the signature; fills the single streamed block.
int ReadLegacyArchiveHeader(FileAccessor& file, ArchiveHeader& header, ArchiveBlockTable& blocks);
// `limit`: bytes the tables may take at most (counts beyond it are damage, not a reason to allocate).
int ReadArchiveBlocksInfo(FileAccessor& file, uint8_t hash[16], ArchiveBlockTable& blocks, uint64_t limit);
int ReadArchiveDirectory(FileAccessor& file, std::string_view signature, ArchiveDirectory& nodes, uint64_t limit);

bool WriteArchiveHeader(FileAccessor& file, const ArchiveHeader& header);
bool WriteArchiveBlocksInfo(FileAccessor& file, const uint8_t hash[16], const ArchiveBlockTable& blocks);
bool WriteArchiveDirectory(FileAccessor& file, const ArchiveDirectory& nodes);
uint64_t GetArchiveBlocksInfoSize(size_t blockCount);
uint64_t GetArchiveDirectorySize(const ArchiveDirectory& nodes);

// Whether the file begins with one of the four archive signatures.
bool IsArchiveSignature(FileAccessor& file);
