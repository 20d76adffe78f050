#pragma once

#include "Runtime/VirtualFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Builds an archive file from data handed over piece by piece: Begin, then blocks (BeginBlock and
// AddData), AddNode for every node, End. A chunked block compresses each chunk on its own (a chunk that
// does not shrink is stored); a streamed block passes its data through a stream compressor.
//
// The archive replaces its path only when End succeeds, through the replace path (AtomicFileWriter.h):
// until then, after a failure, a kill or the writer's destruction, the path keeps what it held, and the
// writer's temporaries are gone (or, after a kill, removed by the next write of the same path).
class ArchiveStorageWriter {
public:
    ArchiveStorageWriter() = default;
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;
    ~ArchiveStorageWriter();

    // With the info at the start the data goes first to a temporary beside the path ending in ".tmp",
    // which End copies behind the header and the info and then removes.
    bool Begin(std::string_view path, bool infoAtStart, bool webSignature);
    bool BeginBlock(bool streamed, int kind, int level, uint32_t chunkSize);
    bool BeginChunkedBlock(int kind, int level, uint32_t chunkSize) {
        return BeginBlock(false, kind, level, chunkSize);
    }
    bool BeginStreamedBlock(int kind, int level) { return BeginBlock(true, kind, level, 0xffffffffu); }
    bool AddData(const void* bytes, uint64_t count);
    bool AddNode(std::string_view path, uint32_t flags, uint64_t offset, uint64_t size);
    bool EndBlock(bool final);
    // On success `crc` is the CRC-32 of all uncompressed data.
    bool End(uint32_t& crc);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockTable& GetBlocks() const { return m_Blocks; }

private:
    bool FlushChunk(const uint8_t* chunk, uint64_t length);
    bool WriteStreamPart(const uint8_t* bytes, uint64_t count, bool final);
    bool WriteInfo();
    bool WriteAll(const void* bytes, uint64_t count);

    bool Finish(uint32_t& crc);

    EngineString m_Path;
    bool m_InfoAtStart = false;
    AtomicFileWriter m_Archive;     // the archive as it will replace the path
    AtomicFileWriter m_Scratch;     // info at the start: the block data until End copies it; never committed
    FileAccessor* m_File = nullptr; // the one of the two being written
    std::map<EngineString, size_t, std::less<>> m_NodeNames;
    ArchiveHeader m_Header;
    uint8_t m_Hash[16] = {};
    ArchiveBlockTable m_Blocks;
    ArchiveDirectory m_Nodes;
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_StoredTotal = 0;
    uint32_t m_Crc = 0xffffffffu;
    ICompressor* m_Compressor = nullptr;
    void* m_StreamState = nullptr;
    int m_Level = 0;
    uint32_t m_ChunkSize = 0;
    dynamic_array<uint8_t> m_Input{kMemFile};
    dynamic_array<uint8_t> m_Output{kMemFile};
    ArchiveBlockInfo m_Current;
    bool m_BlockOpen = false;
    bool m_Streamed = false;
};
