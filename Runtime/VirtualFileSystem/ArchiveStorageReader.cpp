// Opening an archive: signature, header, block table and directory of the four stored forms.
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <algorithm>

uint64_t MaxDecodedSize(int kind, uint64_t stored) {
    if (stored == 0) {
        return 0;
    }
    switch (kind) {
        case kCompressionNone:
            return stored;
        case kCompressionLz4:
        case kCompressionLz4HC:
            return stored * 255 + 64;
        default:
            return stored * 8192 + 4096;
    }
}

namespace {

bool ReadBigEndian(FileAccessor& file, uint64_t& value, int bytes) {
    uint8_t b[8];
    uint64_t got = 0;
    if (!file.Read(bytes, b, &got) || got != uint64_t(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | b[i];
    }
    return true;
}

} // namespace

ArchiveStorageReader::ArchiveStorageReader(MemoryLabel label) : ThreadSharedObject(label) {}

ArchiveStorageReader::~ArchiveStorageReader() {
    DeleteUnderLabel(m_DirectoryCollector, kMemFile);
    FreeCache();
    for (IDecompressor*& decompressor : m_Decompressors) {
        DestroyDecompressor(decompressor, kMemFile);
        decompressor = nullptr;
    }
    m_File.Close();
}

int ArchiveStorageReader::ReadHeader(const char* path, uint64_t startOffset) {
    FileEntry entry(path);
    return ReadHeader(entry, startOffset);
}

int ArchiveStorageReader::ReadHeader(const FileEntry& entry, uint64_t startOffset) {
    m_Entry = entry;
    if (!Open()) {
        Close();
        return kArchiveParseInvalid;
    }
    m_FileLength = m_File.GetLength();
    int result = ParseHeader(startOffset);
    if (result == kArchiveParseInvalid) {
        ReportLogMessageFormatted(kFileLogError, "Unable to read header from archive file: %s", m_Entry.GetPath());
    }
    if (result != kArchiveParseDone) {
        Close();
        return result;
    }
    BuildStarts();
    return kArchiveParseDone;
}

void ArchiveStorageReader::BuildStarts() {
    m_UncompressedStarts.resize_initialized(m_Blocks.size() + 1, 0);
    m_StoredStarts.resize_initialized(m_Blocks.size() + 1, 0);
    for (size_t i = 0; i < m_Blocks.size(); ++i) {
        m_UncompressedStarts[i + 1] = m_UncompressedStarts[i] + m_Blocks[i].uncompressedSize;
        m_StoredStarts[i + 1] = m_StoredStarts[i] + m_Blocks[i].storedSize;
    }
}

// The directory replaces the current one only once it is whole and every node lies inside the data.
int ArchiveStorageReader::ReadNodes(FileAccessor& file, uint64_t limit) {
    ArchiveDirectory nodes;
    int result = ReadArchiveDirectory(file, m_Header.signature, nodes, limit);
    if (result != kArchiveParseDone) {
        return result;
    }
    if (!NodesFit(nodes)) {
        return kArchiveParseInvalid;
    }
    m_Nodes = std::move(nodes);
    return kArchiveParseDone;
}

bool ArchiveStorageReader::NodesFit(const ArchiveDirectory& nodes) const {
    uint64_t total = 0;
    for (const ArchiveBlockInfo& block : m_Blocks) {
        total += block.uncompressedSize;
    }
    for (const ArchiveNode& node : nodes) {
        if (node.offset > total || node.size > total - node.offset) {
            return false;
        }
    }
    return true;
}

bool ArchiveStorageReader::CheckWholeArchive() const {
    if (!IsWholeArchive()) {
        ReportLogMessageFormatted(kFileLogError, "Unable to read header from archive file: %s", m_Entry.GetPath());
        return false;
    }
    return true;
}

// The parse reads only header and tables, and a stream still arriving may lack the data; a whole file
// must hold every stored byte its tables promise, or reads of its nodes fail long after the mount.
bool ArchiveStorageReader::IsWholeArchive() const {
    const uint32_t knownFlags = kArchiveInfoKindMask | kArchiveHasDirectory | kArchiveInfoAtEnd | kArchiveWebSignature;
    if ((m_Header.flags & ~knownFlags) != 0 ||
        ((m_Header.flags & kArchiveInfoKindMask) == kCompressionNone && m_Header.storedInfoSize != m_Header.infoSize)) {
        return false;
    }
    for (const ArchiveBlockInfo& block : m_Blocks) {
        int kind = block.flags & kArchiveBlockKindMask;
        bool sameSize = block.storedSize == block.uncompressedSize;
        if (kind == kCompressionNone || (sameSize && !(block.flags & kArchiveBlockStreamed))) {
            if (!sameSize) {
                return false;
            }
            continue;
        }
        bool decodable = kind == kCompressionLzma || kind == kCompressionLz4 || kind == kCompressionLz4HC;
        if (!decodable || block.uncompressedSize > MaxDecodedSize(kind, block.storedSize)) {
            return false;
        }
    }
    uint64_t start = m_DataStart - m_Header.GetDataOffset();
    if (start > m_FileLength || m_DataStart > m_FileLength) {
        return false;
    }
    uint64_t inFile = m_FileLength - start;
    uint64_t dataEnd =
        m_Header.GetDataOffset() + (m_StoredStarts.empty() ? 0 : m_StoredStarts.back()) + (m_WebLzma ? 8 : 0);
    if (dataEnd > inFile) {
        return false;
    }
    if (m_Header.archiveSize != 0) {
        uint64_t archiveEnd = m_Header.archiveSize;
        if (!m_Header.IsLegacyStream() && m_Header.signature != "DirevArchive" &&
            (m_Header.flags & kArchiveInfoAtEnd)) {
            archiveEnd -= m_Header.storedInfoSize; // the info follows the data; the parse checked it fits
        }
        if (m_Header.archiveSize > inFile || dataEnd > archiveEnd) {
            return false;
        }
    }
    return true;
}

int ArchiveStorageReader::ParseHeader(uint64_t startOffset) {
    if (!m_File.Seek(int64_t(startOffset), kSeekBegin)) {
        return kArchiveParseMoreBytes;
    }
    int result = ReadArchiveSignature(m_File, m_Header.signature);
    if (result != kArchiveParseDone) {
        return result;
    }
    const EngineString signature = m_Header.signature;
    if (signature == "DirevWeb") {
        uint64_t after = m_File.GetPosition();
        uint64_t version = 0;
        if (!ReadBigEndian(m_File, version, 4)) {
            return kArchiveParseMoreBytes;
        }
        if (version == kArchiveFormatVersion) {
            m_Header.signature = "DirevFS";
            m_Header.flags |= kArchiveWebSignature;
        }
        if (!m_File.Seek(int64_t(after), kSeekBegin)) {
            return kArchiveParseMoreBytes;
        }
        m_Header.flags &= ~0x7fu;
    } else if (signature == "DirevArchive" || signature == "DirevRaw") {
        m_Header.flags = (m_Header.flags & ~0x7fu) | kArchiveHasDirectory;
    } else if (signature != "DirevFS") {
        return kArchiveParseInvalid;
    }

    if (m_Header.signature == "DirevArchive") {
        result = ReadLegacyArchive(startOffset);
    } else if (m_Header.IsLegacyStream()) {
        result = ReadLegacyArchiveHeader(m_File, m_Header, m_Blocks);
        if (result != kArchiveParseDone) {
            return result;
        }
        if (m_Header.signature == "DirevRaw") {
            if (!m_File.Seek(int64_t(startOffset + m_Header.GetDataOffset()), kSeekBegin)) {
                return kArchiveParseMoreBytes;
            }
            result = ReadNodes(m_File, m_Blocks[0].uncompressedSize);
            if (result != kArchiveParseDone) {
                return result;
            }
            m_DirectoryComplete = true;
        }
    } else {
        result = ReadStreamedArchiveHeader(m_File, m_Header);
        if (result != kArchiveParseDone) {
            return result;
        }
        int kind = int(m_Header.flags & kArchiveInfoKindMask);
        // Hash and block count come first in every info region; one too small for them is damage, and
        // more bytes of the stream would not change that.
        uint64_t tableBytes = kind == kCompressionNone ? m_Header.storedInfoSize : m_Header.infoSize;
        if (tableBytes < GetArchiveBlocksInfoSize(0)) {
            return kArchiveParseInvalid;
        }
        uint64_t infoPosition = startOffset + m_Header.GetInfoOffset();
        if ((m_Header.flags & kArchiveInfoAtEnd) && m_Header.archiveSize < m_Header.storedInfoSize) {
            return kArchiveParseMoreBytes; // unknown or damaged size: the seek has nowhere to go
        }
        if (!m_File.Seek(int64_t(infoPosition), kSeekBegin)) {
            return kArchiveParseMoreBytes;
        }
        // The stored info has to be in the file before anything is sized from it.
        if (infoPosition + m_Header.storedInfoSize > m_FileLength) {
            return kArchiveParseMoreBytes;
        }
        if (kind != kCompressionNone) {
            if (m_Header.infoSize > MaxDecodedSize(kind, m_Header.storedInfoSize)) {
                return kArchiveParseInvalid;
            }
            IDecompressor* decompressor = CreateDecompressor(kind, kMemTempAlloc);
            if (decompressor == nullptr) {
                return kArchiveParseInvalid;
            }
            std::vector<uint8_t> stored(m_Header.storedInfoSize);
            uint64_t got = 0;
            bool readOk = m_File.Read(stored.size(), stored.data(), &got) && got == stored.size();
            std::vector<uint8_t> decoded(m_Header.infoSize);
            size_t inSize = stored.size(), outSize = decoded.size();
            bool decodedOk = readOk && decompressor->Decompress(stored.data(), inSize, decoded.data(), outSize) &&
                             outSize == decoded.size();
            DestroyDecompressor(decompressor, kMemTempAlloc);
            if (!decodedOk) {
                return kArchiveParseMoreBytes;
            }
            FileAccessor tables;
            if (!tables.Open(MakeMemoryFileEntry(kMemTempAlloc, kFileRead, decoded.data(), decoded.size(), false),
                             kFileRead)) {
                return kArchiveParseMoreBytes;
            }
            result = ReadInfo(tables, decoded.size());
        } else {
            result = ReadInfo(m_File, m_Header.storedInfoSize);
        }
    }
    if (result != kArchiveParseDone) {
        return result;
    }
    m_DataStart = startOffset + m_Header.GetDataOffset();
    if (!m_File.Seek(int64_t(m_DataStart), kSeekBegin)) {
        return kArchiveParseMoreBytes;
    }
    if (m_Header.signature == "DirevWeb" && !m_Blocks.empty() && m_Blocks[0].storedSize > 8) {
        m_WebLzma = true;
        m_Blocks[0].storedSize -= 8;
    }
    return kArchiveParseDone;
}

int ArchiveStorageReader::ReadInfo(FileAccessor& file, uint64_t limit) {
    uint64_t begin = file.GetPosition();
    int result = ReadArchiveBlocksInfo(file, m_Hash, m_Blocks, limit);
    if (result != kArchiveParseDone) {
        return result;
    }
    if (m_Header.flags & kArchiveHasDirectory) {
        result = ReadNodes(file, limit - GetArchiveBlocksInfoSize(m_Blocks.size()));
        if (result != kArchiveParseDone) {
            return result;
        }
    }
    // Read straight from the archive, a path without its zero byte runs on into the data.
    if (file.GetPosition() - begin > limit) {
        return kArchiveParseInvalid;
    }
    m_DirectoryComplete = true;
    return kArchiveParseDone;
}

int ArchiveStorageReader::ReadLegacyArchive(uint64_t startOffset) {
    uint64_t headerPosition = 0, version = 0, skipped = 0, tableOffset = 0;
    if (!ReadBigEndian(m_File, headerPosition, 8) || !m_File.Seek(int64_t(headerPosition), kSeekBegin) ||
        !ReadBigEndian(m_File, version, 4)) {
        return kArchiveParseMoreBytes;
    }
    if (version != 5) {
        return kArchiveParseInvalid;
    }
    if (!ReadArchiveText(m_File, m_Header.versionText) || !ReadArchiveText(m_File, m_Header.revisionText) ||
        !ReadBigEndian(m_File, skipped, 8) || !ReadBigEndian(m_File, skipped, 8) ||
        !ReadBigEndian(m_File, skipped, 8) || !ReadBigEndian(m_File, tableOffset, 4) ||
        !m_File.Seek(int64_t(headerPosition + tableOffset), kSeekBegin)) {
        return kArchiveParseMoreBytes;
    }
    uint64_t dataOffset = 0;
    if (!ReadBigEndian(m_File, dataOffset, 4)) {
        return kArchiveParseMoreBytes;
    }
    uint64_t here = m_File.GetPosition();
    uint64_t remaining = m_FileLength > here ? m_FileLength - here : 0;
    ArchiveDirectory nodes;
    int result = ReadArchiveDirectory(m_File, "DirevFS", nodes, remaining);
    if (result != kArchiveParseDone) {
        return result;
    }
    uint64_t count = 0;
    if (!ReadBigEndian(m_File, count, 4)) {
        return kArchiveParseMoreBytes;
    }
    here = m_File.GetPosition();
    remaining = m_FileLength > here ? m_FileLength - here : 0;
    if (count != 0 && (count + 1) * 24 > remaining) {
        return kArchiveParseInvalid;
    }
    m_Blocks.resize_initialized(count);
    if (count != 0) {
        uint64_t previous = 0;
        if (!ReadBigEndian(m_File, previous, 8)) {
            return kArchiveParseMoreBytes;
        }
        for (ArchiveBlockInfo& block : m_Blocks) {
            uint64_t end = 0;
            if (!ReadBigEndian(m_File, end, 8)) {
                return kArchiveParseMoreBytes;
            }
            block.uncompressedSize = uint32_t(end - previous);
            previous = end;
        }
        uint64_t position = 0, kind = 0, streamed = 0, nextPosition = 0;
        for (uint64_t i = 0; i <= count; ++i) {
            if (!ReadBigEndian(m_File, nextPosition, 8) || !ReadBigEndian(m_File, kind, 4) ||
                !ReadBigEndian(m_File, streamed, 4)) {
                return kArchiveParseMoreBytes;
            }
            if (i > 0) {
                m_Blocks[i - 1].storedSize = uint32_t(nextPosition - position);
            }
            if (i < count) {
                m_Blocks[i].flags =
                    uint16_t((kind & kArchiveBlockKindMask) | ((streamed & 1) ? kArchiveBlockStreamed : 0));
            }
            position = nextPosition;
        }
    }
    if (!NodesFit(nodes)) {
        return kArchiveParseInvalid;
    }
    m_Nodes = std::move(nodes);
    m_Header.storedInfoSize = m_Header.infoSize = uint32_t(dataOffset);
    m_Header.flags = kArchiveHasDirectory;
    m_DirectoryComplete = true;
    (void)startOffset;
    return kArchiveParseDone;
}

bool ArchiveStorageReader::Open() {
    Mutex::AutoLock lock(m_FileLock);
    if (m_UseCount++ == 0 && !m_File.Open(m_Entry, kFileRead)) {
        ReportLogMessageFormatted(kFileLogError, "Unable to open archive file: %s", m_Entry.GetPath());
        return false;
    }
    return true;
}

void ArchiveStorageReader::Close() {
    Mutex::AutoLock lock(m_FileLock);
    if (m_UseCount > 0 && --m_UseCount == 0) {
        m_File.Close();
        FreeCache();
    }
}

bool ArchiveStorageReader::HasCompressedStreamedBlocks() const {
    for (const ArchiveBlockInfo& block : m_Blocks) {
        if ((block.flags & kArchiveBlockKindMask) != 0 && (block.flags & kArchiveBlockStreamed)) {
            return true;
        }
    }
    return false;
}

void ArchiveStorageReader::FeedDirectoryBytes(uint64_t position, const uint8_t* bytes, uint64_t count) {
    uint64_t limit = m_Blocks.empty() ? 0 : m_Blocks[0].uncompressedSize;
    if (position == 0 && m_DirectoryCollector == nullptr &&
        ParseDirectoryFrom(MakeMemoryFileEntry(kMemFile, kFileRead, const_cast<uint8_t*>(bytes), count, false),
                           limit)) {
        m_DirectoryComplete = true;
    }
    if (IsDirectoryComplete()) {
        return;
    }
    if (m_DirectoryCollector == nullptr) {
        m_DirectoryCollector = NewUnderLabel<MemoryFile>(kMemFile, kMemFile, nullptr, kFileReadWrite);
        m_CollectedLength = 0;
    }
    if (position != m_CollectedLength) {
        return;
    }
    uint64_t written = 0;
    m_DirectoryCollector->WriteAt(position, count, bytes, &written);
    m_CollectedLength += written;
    if (ParseDirectoryFrom(MakeFileAdapterEntry(kMemFile, m_DirectoryCollector, false), limit)) {
        m_DirectoryComplete = true;
        DeleteUnderLabel(m_DirectoryCollector, kMemFile);
        m_DirectoryCollector = nullptr;
    }
}

bool ArchiveStorageReader::ParseDirectoryFrom(FileEntry entry, uint64_t limit) {
    FileAccessor file;
    if (!file.Open(entry, kFileRead) || !file.Seek(0, kSeekBegin)) {
        return false;
    }
    return ReadNodes(file, limit) == kArchiveParseDone;
}

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node)
    : m_Reader(reader), m_Node(node) {
    m_Reader->AddRef();
    if (!m_Reader->Open()) {
        // A node whose archive cannot be opened is not an open file.
        m_Reader->Close();
        ThreadSharedObject::Release(m_Reader);
        m_Reader = nullptr;
    }
}

bool ArchiveReadFile::Close() {
    if (m_Reader != nullptr) {
        m_Reader->Close();
        ThreadSharedObject::Release(m_Reader);
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (m_Reader == nullptr || position > m_Node.size) {
        return false;
    }
    uint64_t got = 0;
    bool ok = true;
    uint64_t count = std::min(size, m_Node.size - position);
    if (count > 0) {
        ok = m_Reader->Read(m_Node.offset + position, count, buffer, &got);
    }
    m_Position = position + (ok ? got : 0);
    if (bytesRead != nullptr) {
        *bytesRead = got;
    }
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) {
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, int origin) {
    int64_t size = int64_t(m_Node.size);
    int64_t target = origin == kSeekCurrent ? int64_t(m_Position) + offset
                     : origin == kSeekEnd   ? size - offset
                                            : offset;
    // A node of 0 bytes still has the position 0.
    bool allowed = target >= 0 && (target < size || (size == 0 && target == 0));
    if (!allowed) {
        return false;
    }
    m_Position = uint64_t(target);
    return true;
}
