#include "Runtime/VirtualFileSystem/ArchiveStorageFormat.h"

#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cstring>

namespace {

bool ReadBytes(FileAccessor& file, void* buffer, uint64_t count) {
    uint64_t got = 0;
    return count == 0 || (file.Read(count, buffer, &got) && got == count);
}

bool ReadU16(FileAccessor& file, uint16_t& value) {
    uint8_t b[2];
    if (!ReadBytes(file, b, 2)) {
        return false;
    }
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool ReadU32(FileAccessor& file, uint32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(file, b, 4)) {
        return false;
    }
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return true;
}

bool ReadU64(FileAccessor& file, uint64_t& value) {
    uint32_t high, low;
    if (!ReadU32(file, high) || !ReadU32(file, low)) {
        return false;
    }
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool Skip(FileAccessor& file, uint64_t count) {
    uint8_t scratch[32];
    while (count > 0) {
        uint64_t piece = count < sizeof scratch ? count : sizeof scratch;
        if (!ReadBytes(file, scratch, piece)) {
            return false;
        }
        count -= piece;
    }
    return true;
}

bool WriteBytes(FileAccessor& file, const void* bytes, uint64_t count) {
    uint64_t written = 0;
    return count == 0 || (file.Write(count, bytes, &written) && written == count);
}

bool WriteU16(FileAccessor& file, uint16_t value) {
    uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return WriteBytes(file, b, 2);
}

bool WriteU32(FileAccessor& file, uint32_t value) {
    uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return WriteBytes(file, b, 4);
}

bool WriteU64(FileAccessor& file, uint64_t value) {
    return WriteU32(file, uint32_t(value >> 32)) && WriteU32(file, uint32_t(value));
}

bool WriteText(FileAccessor& file, const EngineString& text) {
    return WriteBytes(file, text.c_str(), text.size() + 1);
}

// Node flags of the legacy directory: a serialized file has no extension, or "assets" / "sharedAssets".
uint32_t LegacyNodeFlags(std::string_view path) {
    std::string extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets"
               ? uint32_t(kArchiveNodeSerializedFile)
               : 0u;
}

constexpr uint64_t kBlockRecordSize = 10;
constexpr uint64_t kNodeRecordMinSize = 21; // offset, size, flags and the path's zero byte
constexpr uint64_t kLegacyNodeRecordMinSize = 9;

} // namespace

uint64_t ArchiveHeader::GetHeaderSize() const {
    if (flags & kArchiveWebSignature) {
        return versionText.size() + revisionText.size() + 36;
    }
    return signature.size() + versionText.size() + revisionText.size() + 27;
}

uint64_t ArchiveHeader::GetInfoOffset() const {
    if (flags & kArchiveInfoAtEnd) {
        return archiveSize - storedInfoSize;
    }
    return GetHeaderSize();
}

uint64_t ArchiveHeader::GetDataOffset() const {
    if (signature == "DirevArchive" || IsLegacyStream()) {
        return storedInfoSize;
    }
    return (flags & kArchiveInfoAtEnd) ? GetHeaderSize() : GetHeaderSize() + storedInfoSize;
}

uint64_t ArchiveHeader::GetMetadataEnd() const {
    if ((flags & kArchiveInfoAtEnd) && archiveSize == 0) {
        return 0;
    }
    if (IsLegacyStream()) {
        return storedInfoSize;
    }
    return GetInfoOffset() + storedInfoSize;
}

bool ReadArchiveText(FileAccessor& file, EngineString& text, size_t limit) {
    text.clear();
    for (;;) {
        char c;
        if (!ReadBytes(file, &c, 1)) {
            return false;
        }
        if (c == '\0') {
            return true;
        }
        if (text.size() >= limit) {
            return false;
        }
        text.push_back(c);
    }
}

int ReadArchiveSignature(FileAccessor& file, EngineString& signature) {
    // More bytes help only a signature cut short; one longer than any signature is no archive at all.
    signature.clear();
    for (;;) {
        char c;
        if (!ReadBytes(file, &c, 1)) {
            return kArchiveParseMoreBytes;
        }
        if (c == '\0') {
            return kArchiveParseDone;
        }
        if (signature.size() >= 16) {
            return kArchiveParseInvalid;
        }
        signature.push_back(c);
    }
}

int ReadStreamedArchiveHeader(FileAccessor& file, ArchiveHeader& header) {
    if (!ReadU32(file, header.formatVersion)) {
        return kArchiveParseMoreBytes;
    }
    if (header.formatVersion > kArchiveFormatVersion) {
        return kArchiveParseInvalid;
    }
    uint32_t flags;
    if (!ReadArchiveText(file, header.versionText) || !ReadArchiveText(file, header.revisionText) ||
        !ReadU64(file, header.archiveSize) || !ReadU32(file, header.storedInfoSize) ||
        !ReadU32(file, header.infoSize) || !ReadU32(file, flags)) {
        return kArchiveParseMoreBytes;
    }
    header.flags |= flags;
    if (header.storedInfoSize > header.infoSize) {
        return kArchiveParseInvalid;
    }
    return kArchiveParseDone;
}

int ReadLegacyArchiveHeader(FileAccessor& file, ArchiveHeader& header, ArchiveBlockTable& blocks) {
    uint32_t streamVersion, headerSize, levelsBeforeStreaming, levelCount;
    if (!ReadU32(file, streamVersion) || !ReadArchiveText(file, header.versionText) ||
        !ReadArchiveText(file, header.revisionText) || (streamVersion >= 4 && !Skip(file, 20)) || !Skip(file, 4) ||
        !ReadU32(file, headerSize) || !ReadU32(file, levelsBeforeStreaming) || !ReadU32(file, levelCount)) {
        return kArchiveParseMoreBytes;
    }
    header.formatVersion = streamVersion;
    if (levelsBeforeStreaming > levelCount) {
        return kArchiveParseMoreBytes;
    }
    // The level table lies inside the header; a count beyond it is damage.
    if (uint64_t(levelCount) * 8 > headerSize) {
        return kArchiveParseInvalid;
    }
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    for (uint32_t i = 0; i < levelCount; ++i) {
        if (!ReadU32(file, compressedEnd) || !ReadU32(file, uncompressedEnd)) {
            return kArchiveParseMoreBytes;
        }
    }
    uint32_t fileSize = 0;
    if ((streamVersion >= 2 && !ReadU32(file, fileSize)) || (streamVersion >= 3 && !Skip(file, 4))) {
        return kArchiveParseMoreBytes;
    }
    header.storedInfoSize = header.infoSize = headerSize;
    header.archiveSize = fileSize;
    header.flags = 0;
    ArchiveBlockInfo block;
    block.uncompressedSize = uncompressedEnd;
    block.storedSize = compressedEnd;
    block.flags = uint16_t((header.signature == "DirevWeb" ? 1 : 0) | kArchiveBlockStreamed);
    blocks.clear();
    blocks.push_back(block);
    return kArchiveParseDone;
}

int ReadArchiveBlocksInfo(FileAccessor& file, uint8_t hash[16], ArchiveBlockTable& blocks, uint64_t limit) {
    uint32_t count;
    if (!ReadBytes(file, hash, 16) || !ReadU32(file, count)) {
        return kArchiveParseMoreBytes;
    }
    if (GetArchiveBlocksInfoSize(count) > limit) {
        return kArchiveParseInvalid;
    }
    blocks.resize_initialized(count);
    for (ArchiveBlockInfo& block : blocks) {
        if (!ReadU32(file, block.uncompressedSize) || !ReadU32(file, block.storedSize) || !ReadU16(file, block.flags)) {
            return kArchiveParseMoreBytes;
        }
    }
    return kArchiveParseDone;
}

int ReadArchiveDirectory(FileAccessor& file, std::string_view signature, ArchiveDirectory& nodes, uint64_t limit) {
    if (signature == "DirevArchive") {
        return kArchiveParseInvalid;
    }
    bool legacy = signature == "DirevRaw" || signature == "DirevWeb";
    uint32_t count;
    if (!ReadU32(file, count)) {
        return kArchiveParseMoreBytes;
    }
    uint64_t recordSize = legacy ? kLegacyNodeRecordMinSize : kNodeRecordMinSize;
    if (limit < 4 || uint64_t(count) > (limit - 4) / recordSize) {
        return kArchiveParseInvalid;
    }
    // The count fits the region, but the region's size is stored too: the table grows with the nodes
    // actually read, so a stream that holds fewer bytes than it claims costs no more than it holds.
    nodes.clear();
    nodes.reserve(std::min<uint32_t>(count, 1024));
    for (uint32_t i = 0; i < count; ++i) {
        ArchiveNode& node = nodes.emplace_back();
        if (legacy) {
            uint32_t offset, size;
            if (!ReadArchiveText(file, node.path, kMaxFilePath) || !ReadU32(file, offset) || !ReadU32(file, size)) {
                return kArchiveParseMoreBytes;
            }
            node.offset = offset;
            node.size = size;
            node.flags = LegacyNodeFlags(node.path);
        } else if (!ReadU64(file, node.offset) || !ReadU64(file, node.size) || !ReadU32(file, node.flags) ||
                   !ReadArchiveText(file, node.path, kMaxFilePath)) {
            return kArchiveParseMoreBytes;
        }
    }
    return kArchiveParseDone;
}

bool WriteArchiveHeader(FileAccessor& file, const ArchiveHeader& header) {
    bool ok = WriteText(file, header.signature) && WriteU32(file, header.formatVersion) &&
              WriteText(file, header.versionText) && WriteText(file, header.revisionText) &&
              WriteU64(file, header.archiveSize) && WriteU32(file, header.storedInfoSize) &&
              WriteU32(file, header.infoSize) && WriteU32(file, header.flags);
    if (ok && (header.flags & kArchiveWebSignature)) {
        uint8_t zero = 0; // the web form's header is one byte longer than its fields
        ok = WriteBytes(file, &zero, 1);
    }
    return ok;
}

bool WriteArchiveBlocksInfo(FileAccessor& file, const uint8_t hash[16], const ArchiveBlockTable& blocks) {
    if (!WriteBytes(file, hash, 16) || !WriteU32(file, uint32_t(blocks.size()))) {
        return false;
    }
    for (const ArchiveBlockInfo& block : blocks) {
        if (!WriteU32(file, block.uncompressedSize) || !WriteU32(file, block.storedSize) ||
            !WriteU16(file, block.flags)) {
            return false;
        }
    }
    return true;
}

bool WriteArchiveDirectory(FileAccessor& file, const ArchiveDirectory& nodes) {
    if (!WriteU32(file, uint32_t(nodes.size()))) {
        return false;
    }
    for (const ArchiveNode& node : nodes) {
        if (!WriteU64(file, node.offset) || !WriteU64(file, node.size) || !WriteU32(file, node.flags) ||
            !WriteText(file, node.path)) {
            return false;
        }
    }
    return true;
}

uint64_t GetArchiveBlocksInfoSize(size_t blockCount) {
    return 20 + kBlockRecordSize * blockCount;
}

uint64_t GetArchiveDirectorySize(const ArchiveDirectory& nodes) {
    uint64_t size = 4;
    for (const ArchiveNode& node : nodes) {
        size += kNodeRecordMinSize + node.path.size();
    }
    return size;
}

bool IsArchiveSignature(FileAccessor& file) {
    std::string text;
    for (;;) {
        char c;
        uint64_t got = 0;
        if (!file.Read(1, &c, &got) || got != 1 || c == '\0' || text.size() > 16) {
            break;
        }
        text.push_back(c);
    }
    return text == "DirevFS" || text == "DirevWeb" || text == "DirevRaw" || text == "DirevArchive";
}
