#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class MemoryFile;

// Most bytes `stored` bytes of a kind can decode to; bounds every buffer sized from a count in a file.
uint64_t MaxDecodedSize(int kind, uint64_t stored);

// One decoded block (or, for a streamed block, one window of it) shared by the readers of an archive.
struct ArchiveBlockCacheEntry {
    static constexpr uint32_t kNoBlock = 0xffffffffu;
    uint32_t blockIndex = kNoBlock;
    uint32_t windowStart = 0;
    dynamic_array<uint8_t> decoded{kMemFile}; // its size is the number of valid bytes
    std::atomic<int> useCount{0};
    std::atomic<int> busy{1}; // set while decoding; a streamed entry stays busy while one reader owns it
    int stamp = 0;
    void* streamState = nullptr;
    dynamic_array<uint8_t> input{kMemFile};
    uint32_t inputConsumed = 0;
    uint32_t storedBytesRead = 0;
};

// The reader of one archive file: header, block table and directory, and reads of the uncompressed range
// through a block cache that several threads share. Every count, offset and size taken from the file is
// checked against the file before it is used; a damaged archive fails to open or gives short reads.
class ArchiveStorageReader final : public ThreadSharedObject {
public:
    explicit ArchiveStorageReader(MemoryLabel label);
    ~ArchiveStorageReader() override;

    // 0 done, 1 more bytes needed (a read or seek failed), -1 invalid or unopenable. On success the file
    // stays open with one use that the caller ends with Close.
    int ReadHeader(const FileEntry& entry, uint64_t startOffset);
    int ReadHeader(const char* path, uint64_t startOffset);
    // After a successful ReadHeader of a whole file (not of a stream still arriving): false, reported as an
    // unreadable header, when the file is shorter than its header and block table say, or when a block
    // could never decode to its size.
    bool CheckWholeArchive() const;
    // Counted use of the archive file; each Open is balanced by one Close, also when it failed.
    bool Open();
    void Close();
    // Reads from the uncompressed range; false outside it or when a stored read or a decode fails.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool HasCompressedStreamedBlocks() const;

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockTable& GetBlocks() const { return m_Blocks; }
    const ArchiveDirectory& GetNodes() const { return m_Nodes; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    const EngineString& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(std::string_view prefix) { m_MountPrefix = prefix; }
    uint64_t GetUncompressedSize() const {
        return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts[m_UncompressedStarts.size() - 1];
    }
    // Entries in the block cache (for tests of its sharing).
    size_t GetCacheEntryCount();

private:
    int ParseHeader(uint64_t startOffset);
    int ReadLegacyArchive(uint64_t startOffset);
    int ReadInfo(FileAccessor& file, uint64_t limit);
    int ReadNodes(FileAccessor& file, uint64_t limit);
    bool NodesFit(const ArchiveDirectory& nodes) const;
    bool IsWholeArchive() const;
    void BuildStarts();

    bool ReadFromBlock(uint32_t block, uint32_t offset, uint32_t count, uint8_t* buffer, uint32_t& delivered);
    uint64_t CurrentFileLength();
    bool ReadRaw(uint64_t position, uint64_t count, void* buffer, uint64_t& delivered);
    IDecompressor* GetDecompressor(int kind);
    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint32_t offset);
    // Null with `taken` set when another thread holds an entry for the block already.
    ArchiveBlockCacheEntry* AcquireBlock(uint32_t block, int& result, bool& taken);
    void ReleaseBlock(ArchiveBlockCacheEntry* entry);
    void ResetCacheEntry(ArchiveBlockCacheEntry* entry, uint32_t block);
    int DecodeWholeBlock(ArchiveBlockCacheEntry* entry);
    int DecodeNextWindow(ArchiveBlockCacheEntry* entry);
    void FreeCache();
    void FeedDirectoryBytes(uint64_t position, const uint8_t* bytes, uint64_t count);
    bool ParseDirectoryFrom(FileEntry entry, uint64_t limit);
    const ArchiveBlockInfo& Block(uint32_t index) const { return m_Blocks[index]; }

    ArchiveHeader m_Header;
    uint8_t m_Hash[16] = {};
    ArchiveBlockTable m_Blocks;
    ArchiveDirectory m_Nodes;
    dynamic_array<uint64_t> m_UncompressedStarts{kMemFile};
    dynamic_array<uint64_t> m_StoredStarts{kMemFile};
    std::atomic<bool> m_DirectoryComplete{false};

    FileEntry m_Entry;
    FileAccessor m_File;
    int m_UseCount = 0;
    Mutex m_FileLock; // use count and every stored read
    uint64_t m_FileLength = 0;
    uint64_t m_DataStart = 0;
    bool m_WebLzma = false;
    MemoryFile* m_DirectoryCollector = nullptr;
    uint64_t m_CollectedLength = 0;

    std::vector<ArchiveBlockCacheEntry*> m_Cache;
    Mutex m_CacheLock; // never held together with the file lock
    int m_StampCounter = 0;
    IDecompressor* m_Decompressors[kCompressionKindCount] = {};

    EngineString m_MountPrefix;
};

// One node of an archive as an open file.
class ArchiveReadFile final : public IFile {
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node);
    ~ArchiveReadFile() override { Close(); }
    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, int origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t GetLength() override { return m_Node.size; }
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    ArchiveNode m_Node;
    uint64_t m_Position = 0;
};
