#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <algorithm>

namespace {

constexpr uint32_t kStreamOutputSize = 131072;
constexpr uint64_t kCopyPieceSize = 32768;

} // namespace

ArchiveStorageWriter::~ArchiveStorageWriter() {
    if (m_Compressor != nullptr && m_StreamState != nullptr) {
        m_Compressor->EndStream(m_StreamState);
    }
    DestroyCompressor(m_Compressor, kMemFile);
}

bool ArchiveStorageWriter::WriteAll(const void* bytes, uint64_t count) {
    uint64_t written = 0;
    return count == 0 || (m_File != nullptr && m_File->Write(count, bytes, &written) && written == count);
}

bool ArchiveStorageWriter::Begin(std::string_view path, bool infoAtStart, bool webSignature) {
    m_Path = path;
    m_NodeNames.clear();
    m_InfoAtStart = infoAtStart;
    m_Header = ArchiveHeader();
    if (!infoAtStart) {
        m_Header.flags |= kArchiveInfoAtEnd;
    }
    if (webSignature) {
        m_Header.UseWebSignature();
    }
    m_Blocks.clear();
    std::fill(std::begin(m_Hash), std::end(m_Hash), 0);
    m_Nodes.clear();
    m_UncompressedTotal = m_StoredTotal = 0;
    m_Crc = Crc32Init();
    m_Archive.Abandon();
    m_Scratch.Abandon();
    AtomicFileWriter& first = infoAtStart ? m_Scratch : m_Archive;
    m_File = nullptr;
    if (!first.Open(m_Path.c_str())) {
        ReportLogMessageFormatted(kFileLogError, "Unable to open archive file for writing: '%s'", m_Path.c_str());
        return false;
    }
    m_File = &first.GetFile();
    if (!infoAtStart && (!m_File->SetLength(m_Header.GetHeaderSize()) || !m_File->Seek(0, kSeekEnd))) {
        ReportLogMessageFormatted(kFileLogError, "Unable to reserve header in the archive file: '%s'", m_Path.c_str());
        m_Archive.Abandon();
        m_File = nullptr;
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, int kind, int level, uint32_t chunkSize) {
    if (m_BlockOpen && !EndBlock(true)) {
        return false;
    }
    if (m_Compressor != nullptr) {
        bool keep = (!streamed && m_Compressor->GetCompressionKind() == kind) ||
                    (streamed && m_Compressor->GetCompressionKind() == kind && m_StreamState == nullptr &&
                     m_Compressor->BeginStream(m_StreamState, level));
        if (!keep) {
            if (m_StreamState != nullptr) {
                m_Compressor->EndStream(m_StreamState);
                m_StreamState = nullptr;
            }
            if (m_Compressor->GetCompressionKind() != kind) {
                DestroyCompressor(m_Compressor, kMemFile);
                m_Compressor = nullptr;
            }
        }
    }
    m_ChunkSize = chunkSize;
    m_Level = level;
    if (kind != kCompressionNone && m_Compressor == nullptr) {
        m_Compressor = CreateCompressor(kind, kMemFile);
        if (m_Compressor == nullptr) {
            return false;
        }
    }
    if (streamed && m_Compressor != nullptr && m_StreamState == nullptr &&
        !m_Compressor->BeginStream(m_StreamState, level)) {
        return false;
    }
    m_Current = ArchiveBlockInfo();
    m_Current.flags = uint16_t((kind & kArchiveBlockKindMask) | (streamed ? kArchiveBlockStreamed : 0));
    m_Streamed = streamed;
    m_BlockOpen = true;
    m_Input.clear();
    return true;
}

bool ArchiveStorageWriter::AddData(const void* bytes, uint64_t count) {
    if (!m_BlockOpen) {
        ReportLogMessageFormatted(
            kFileLogError, "BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (m_Streamed) {
        if (!m_Input.empty()) {
            ReportLogMessageFormatted(kFileLogError, "Compression buffer must not be used for the streamed block!");
            return false;
        }
        return WriteStreamPart(in, count, false);
    }
    while (count > 0) {
        uint64_t take = std::min<uint64_t>(count, m_ChunkSize - m_Input.size());
        if (m_Input.empty() && take == m_ChunkSize) {
            // A whole chunk is compressed straight from the caller's memory.
            if (!FlushChunk(in, take)) {
                return false;
            }
        } else {
            size_t had = m_Input.size();
            m_Input.resize_uninitialized(had + take);
            std::memcpy(m_Input.data() + had, in, take);
            if (m_Input.size() == m_ChunkSize) {
                bool ok = FlushChunk(m_Input.data(), m_Input.size());
                m_Input.clear();
                if (!ok) {
                    return false;
                }
            }
        }
        in += take;
        count -= take;
    }
    return true;
}

bool ArchiveStorageWriter::FlushChunk(const uint8_t* chunk, uint64_t length) {
    if (length == 0) {
        return true;
    }
    m_Crc = Crc32Update(m_Crc, chunk, length);
    const uint8_t* bytes = chunk;
    uint64_t size = length;
    int kind = kCompressionNone;
    if (m_Compressor != nullptr) {
        m_Output.resize_uninitialized(length);
        size_t produced = m_Output.size();
        if (m_Compressor->Compress(chunk, length, m_Output.data(), produced, m_Level) && produced < length) {
            bytes = m_Output.data();
            size = produced;
            kind = m_Compressor->GetCompressionKind();
        }
    }
    if (!WriteAll(bytes, size)) {
        ReportLogMessageFormatted(kFileLogError, "Failed to write compressed chunk to the archive '%s'!",
                                  m_Path.c_str());
        return false;
    }
    m_UncompressedTotal += length;
    m_StoredTotal += size;
    ArchiveBlockInfo entry = m_Current;
    entry.uncompressedSize = uint32_t(length);
    entry.storedSize = uint32_t(size);
    entry.flags = uint16_t((entry.flags & ~kArchiveBlockKindMask) | kind);
    m_Blocks.push_back(entry);
    return true;
}

bool ArchiveStorageWriter::WriteStreamPart(const uint8_t* bytes, uint64_t count, bool final) {
    uint64_t written = 0;
    if (count > 0 || final) {
        uint64_t consumed = 0;
        for (;;) {
            if (m_Compressor != nullptr) {
                m_Output.resize_uninitialized(kStreamOutputSize);
                size_t inSize = count - consumed, outSize = m_Output.size();
                if (!m_Compressor->CompressStream(m_StreamState, inSize ? bytes + consumed : nullptr, inSize,
                                                  m_Output.data(), outSize, consumed == count)) {
                    ReportLogMessageFormatted(kFileLogError, "Failed to compress stream when creating archive '%s'!",
                                              m_Path.c_str());
                    return false;
                }
                m_Crc = Crc32Update(m_Crc, bytes + consumed, inSize);
                consumed += inSize;
                if (outSize == 0) {
                    if (inSize == 0) {
                        break;
                    }
                    continue;
                }
                if (!WriteAll(m_Output.data(), outSize)) {
                    ReportLogMessageFormatted(kFileLogError, "Failed to write compressed stream to the archive '%s'!",
                                              m_Path.c_str());
                    return false;
                }
                written += outSize;
            } else {
                if (consumed == count) {
                    break;
                }
                m_Crc = Crc32Update(m_Crc, bytes + consumed, count - consumed);
                if (!WriteAll(bytes + consumed, count - consumed)) {
                    ReportLogMessageFormatted(kFileLogError, "Failed to write compressed stream to the archive '%s'!",
                                              m_Path.c_str());
                    return false;
                }
                written += count - consumed;
                consumed = count;
            }
        }
    }
    m_UncompressedTotal += count;
    m_Current.uncompressedSize += uint32_t(count);
    m_StoredTotal += written;
    m_Current.storedSize += uint32_t(written);
    if (final && m_Current.uncompressedSize > 0) {
        m_Blocks.push_back(m_Current);
        m_Current.uncompressedSize = m_Current.storedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::EndBlock(bool final) {
    if (!m_BlockOpen) {
        ReportLogMessageFormatted(
            kFileLogError, "BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (!m_Streamed) {
        bool ok = FlushChunk(m_Input.data(), m_Input.size());
        m_Input.clear();
        return ok;
    }
    return WriteStreamPart(nullptr, 0, final);
}

bool ArchiveStorageWriter::AddNode(std::string_view pathView, uint32_t flags, uint64_t offset, uint64_t size) {
    EngineString path(pathView);
    if (m_NodeNames.count(path) != 0) {
        ReportLogMessageFormatted(kFileLogError, "Node '%s' already exists in the archive", path.c_str());
        return false;
    }
    for (const ArchiveNode& other : m_Nodes) {
        if (offset < other.offset + other.size && other.offset < offset + size) {
            ReportLogMessageFormatted(kFileLogError, "Node '%s' overlaps with existing node '%s' in the archive",
                                      path.c_str(), other.path.c_str());
            return false;
        }
    }
    m_NodeNames[path] = m_Nodes.size();
    m_Nodes.push_back(ArchiveNode{offset, size, flags, path});
    return true;
}

bool ArchiveStorageWriter::WriteInfo() {
    uint64_t size = GetArchiveBlocksInfoSize(m_Blocks.size()) + GetArchiveDirectorySize(m_Nodes);
    std::vector<uint8_t> tables(size);
    {
        FileAccessor memory;
        if (!memory.Open(MakeMemoryFileEntry(kMemTempAlloc, kFileWrite, tables.data(), size, false), kFileWrite) ||
            !memory.SetLength(0) || !WriteArchiveBlocksInfo(memory, m_Hash, m_Blocks) ||
            !WriteArchiveDirectory(memory, m_Nodes)) {
            return false;
        }
        memory.Close();
    }
    const uint8_t* bytes = tables.data();
    uint64_t storedSize = size;
    bool compressed = false;
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    // No compressor exists for the high-compression kind, so the tables are stored as they are.
    if (ICompressor* compressor = CreateCompressor(kCompressionLz4HC, kMemTempAlloc)) {
        packed.resize_uninitialized(size);
        size_t produced = packed.size();
        if (compressor->Compress(tables.data(), size, packed.data(), produced, 5) && produced < size) {
            bytes = packed.data();
            storedSize = produced;
            compressed = true;
        }
        DestroyCompressor(compressor, kMemTempAlloc);
    }
    if (!WriteAll(bytes, storedSize)) {
        return false;
    }
    m_Header.flags = (m_Header.flags & ~0x7fu) | kArchiveHasDirectory | (compressed ? kCompressionLz4HC : 0);
    m_Header.storedInfoSize = uint32_t(storedSize);
    m_Header.infoSize = uint32_t(size);
    m_Header.archiveSize = storedSize + m_Header.GetHeaderSize() + m_StoredTotal;
    return true;
}

bool ArchiveStorageWriter::End(uint32_t& crc) {
    if (Finish(crc)) {
        return true;
    }
    m_Archive.Abandon();
    m_Scratch.Abandon();
    m_File = nullptr;
    return false;
}

bool ArchiveStorageWriter::Finish(uint32_t& crc) {
    if (!m_BlockOpen || !EndBlock(true)) {
        ReportLogMessageFormatted(kFileLogError, "Unable to process final block of to archive file: '%s'",
                                  m_Path.c_str());
        return false;
    }
    uint64_t headerSize = m_Header.GetHeaderSize();
    if (m_InfoAtStart) {
        if (!m_Archive.Open(m_Path.c_str())) {
            ReportLogMessageFormatted(kFileLogError, "Unable to open final archive file for writing: %s",
                                      m_Path.c_str());
            return false;
        }
        m_File = &m_Archive.GetFile();
        if (!m_File->SetLength(headerSize) || !m_File->Seek(0, kSeekEnd)) {
            ReportLogMessageFormatted(kFileLogError, "Unable to reserve header in the archive file: '%s'",
                                      m_Path.c_str());
            return false;
        }
    }
    uint32_t result = Crc32Finish(m_Crc);
    if (!WriteInfo()) {
        ReportLogMessageFormatted(kFileLogError, "Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (m_InfoAtStart) {
        FileAccessor& data = m_Scratch.GetFile();
        if (!data.Seek(0, kSeekBegin)) {
            ReportLogMessageFormatted(kFileLogError, "Unable to open temporary archive file for reading: '%s'",
                                      m_Scratch.GetTemporaryPath());
            return false;
        }
        dynamic_array<uint8_t> piece(kMemTempAlloc);
        piece.resize_uninitialized(kCopyPieceSize);
        uint64_t copied = 0;
        for (;;) {
            uint64_t got = 0;
            if (!data.Read(piece.size(), piece.data(), &got) || got == 0 || !WriteAll(piece.data(), got)) {
                break;
            }
            copied += got;
        }
        if (copied != m_StoredTotal) {
            ReportLogMessageFormatted(kFileLogError, "Copying data failed when creating archive file: '%s'",
                                      m_Path.c_str());
            return false;
        }
        m_Scratch.Abandon();
    }
    if (!m_File->Seek(0, kSeekBegin)) {
        ReportLogMessageFormatted(kFileLogError, "Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!WriteArchiveHeader(*m_File, m_Header)) {
        ReportLogMessageFormatted(kFileLogError, "Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    uint64_t expected = m_StoredTotal + headerSize + m_Header.storedInfoSize;
    uint64_t found = m_File->GetLength();
    if (found != expected) {
        ReportLogMessageFormatted(kFileLogError, "Mismatching archive size: '%s'. Expected %llu, got %llu",
                                  m_Path.c_str(), (unsigned long long)expected, (unsigned long long)found);
        return false;
    }
    m_File = nullptr;
    // Flushed, synced and renamed over the path: only now does the path change.
    if (!m_Archive.Commit()) {
        ReportLogMessageFormatted(kFileLogError, "Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    crc = result;
    return true;
}
