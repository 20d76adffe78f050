#include "Runtime/AssetBundles/ArchiveStorageConverter.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <algorithm>

namespace {

constexpr uint64_t kStreamBlockSize = 65536;
constexpr uint64_t kCopyPieceSize = 32768;
// A signature and the first header field: less cannot tell the forms apart.
constexpr uint64_t kHeaderPeekSize = 12;

} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Transfer(kMemFile), m_Threaded(threaded) {
    m_StreamData = NewShared<RingBufferMemoryFileData>(kMemFile, kStreamBlockSize);
    m_StreamFile = NewUnderLabel<MemoryFile>(kMemFile, kMemFile, m_StreamData, kFileReadWrite);
    ThreadSharedObject::Release(m_StreamData); // the stream file holds it now
    m_Semaphore.Create();
}

ArchiveStorageConverter::~ArchiveStorageConverter() {
    m_InputComplete = true;
    m_Semaphore.Signal();
    m_Thread.WaitForExit(true);
    DeleteUnderLabel(m_OutputFile, kMemFile); // an unfinished copy leaves the path as it was
    DeleteUnderLabel(m_Writer, kMemFile);
    if (m_Reader != nullptr) {
        m_Reader->Close();
        ThreadSharedObject::Release(m_Reader);
    }
    DeleteUnderLabel(m_StreamFile, kMemFile);
    m_Semaphore.Destroy();
}

int ArchiveStorageConverter::ProcessData(const void* bytes, uint64_t count) {
    if (m_StreamData->Write(m_Received.load(), count, bytes) < count) {
        return -1;
    }
    m_Received += count;
    if (!m_Threaded) {
        return Process();
    }
    if (m_Failed) {
        return -1;
    }
    if (!m_Thread.IsRunning()) {
        m_Thread.SetName("ArchiveConvert");
        m_Thread.Run(&ArchiveStorageConverter::ThreadMain, this);
    }
    if (!m_InputComplete) {
        m_Semaphore.Signal();
    }
    return 0;
}

void* ArchiveStorageConverter::ThreadMain(void* self) {
    ArchiveStorageConverter* converter = static_cast<ArchiveStorageConverter*>(self);
    while (!converter->m_Thread.IsQuitSignaled()) {
        int result = converter->Process();
        if (result < 0) {
            converter->m_Failed = true;
            // A feeder held back by the full buffer must not wait for a worker that has stopped.
            converter->m_StreamData->SetWriterWaits(false);
            converter->m_StreamData->ReleaseBefore(converter->m_StreamData->GetSize());
            break;
        }
        // Finish runs the last pass itself; waiting here for input that will not come would spin.
        if (converter->m_InputComplete) {
            break;
        }
        converter->m_Semaphore.WaitForSignal();
    }
    return nullptr;
}

int ArchiveStorageConverter::TryReadHeader() {
    while (m_MetadataEnd == 0 && m_Received > kHeaderPeekSize) {
        if (!m_StreamFile->Seek(0, kSeekBegin)) {
            return -1;
        }
        FileAccessor peek;
        if (!peek.Open(MakeFileAdapterEntry(kMemTempAlloc, m_StreamFile, false), kFileRead)) {
            return -1;
        }
        ArchiveHeader header;
        ArchiveBlockTable blocks(kMemTempAlloc);
        if (ReadArchiveSignature(peek, header.signature) != kArchiveParseDone) {
            return -1;
        }
        int result;
        uint64_t afterSignature = peek.GetPosition();
        uint8_t version[4] = {};
        uint64_t got = 0;
        bool webCurrentForm = header.signature == "DirevWeb" && peek.Read(4, version, &got) && got == 4 &&
                              version[0] == 0 && version[1] == 0 && version[2] == 0 &&
                              version[3] == kArchiveFormatVersion;
        if (!peek.Seek(int64_t(afterSignature), kSeekBegin)) {
            return -1;
        }
        if (header.signature == "DirevArchive") {
            return -1;
        }
        if (header.IsLegacyStream() && !webCurrentForm) {
            result = ReadLegacyArchiveHeader(peek, header, blocks);
        } else {
            // "DirevWeb" with the current version is the current form under the web signature.
            if (webCurrentForm) {
                header.signature = "DirevFS";
            }
            result = ReadStreamedArchiveHeader(peek, header);
        }
        if (result != kArchiveParseDone) {
            return result;
        }
        m_MetadataEnd = header.GetMetadataEnd();
        if (m_MetadataEnd == 0) {
            break; // info at the end of an archive of unknown size: never readable from a stream
        }
    }
    if (m_MetadataEnd == 0 || m_Received < m_MetadataEnd) {
        return 1;
    }
    if (!m_StreamFile->Seek(0, kSeekBegin)) {
        return -1;
    }
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    int result = reader->ReadHeader(MakeFileAdapterEntry(kMemFile, m_StreamFile, false), 0);
    if (result != kArchiveParseDone) {
        ThreadSharedObject::Release(reader);
        return result;
    }
    m_Reader = reader;
    m_Consumed = m_StreamFile->GetPosition();
    m_Processed = 0;
    m_Total = reader->GetUncompressedSize();
    m_HeaderDone.store(true, std::memory_order_release);
    m_StreamData->SetWriterWaits(true);
    return 0;
}

int ArchiveStorageConverter::Process() {
    if (!m_HeaderDone) {
        int result = TryReadHeader();
        if (result != 0) {
            return result;
        }
        if (!m_Listener->OnHeaderProcessed(this, m_Reader)) {
            return -1;
        }
    }
    // A legacy archive's directory is known only once its first block has been read, which may be in the
    // middle of the copy below: it is looked at before and after every read.
    auto directoryRefused = [this] {
        if (m_DirectoryDone || !m_Reader->IsDirectoryComplete()) {
            return false;
        }
        m_DirectoryDone = true;
        return !m_Listener->OnDirectoryProcessed(this, m_Reader);
    };
    if (directoryRefused()) {
        return -1;
    }
    if (m_OutputFile != nullptr) {
        m_Transfer.resize_uninitialized(kCopyPieceSize);
        for (;;) {
            uint64_t processed = m_Processed;
            uint64_t total = m_Total;
            if (processed >= total) {
                return 0;
            }
            uint64_t want = std::min(total - processed, kCopyPieceSize);
            uint64_t got = 0;
            if (!m_StreamFile->ReadAt(processed, want, m_Transfer.data(), &got)) {
                return -1;
            }
            if (got == 0) {
                return 1;
            }
            uint64_t written = 0;
            if (!m_OutputFile->GetFile().Write(got, m_Transfer.data(), &written) || written != got) {
                return -1;
            }
            m_Processed = processed + got;
            ReleaseConsumed(processed + got);
        }
    }
    if (m_Writer != nullptr) {
        m_Transfer.resize_uninitialized(m_ChunkSize);
        for (;;) {
            uint64_t processed = m_Processed;
            uint64_t total = m_Total;
            if (processed >= total) {
                return 0;
            }
            uint64_t want = std::min<uint64_t>(total - processed, m_ChunkSize);
            uint64_t got = 0;
            if (!m_Reader->Read(processed, want, m_Transfer.data(), &got) || directoryRefused()) {
                return -1;
            }
            if (got == 0) {
                return 1;
            }
            if (!m_Writer->AddData(m_Transfer.data(), got)) {
                return -1;
            }
            m_Processed = processed + got;
            ReleaseConsumed(m_StreamFile->GetPosition());
        }
    }
    return -1;
}

void ArchiveStorageConverter::ReleaseConsumed(uint64_t position) {
    m_Consumed = std::max(m_Consumed, position);
    m_StreamData->ReleaseBefore(m_Consumed);
}

bool ArchiveStorageConverter::NeedsRecompression(int targetKind) const {
    for (const ArchiveBlockInfo& block : m_Reader->GetBlocks()) {
        int kind = block.flags & kArchiveBlockKindMask;
        bool streamed = (block.flags & kArchiveBlockStreamed) != 0;
        if (streamed && kind != kCompressionNone) {
            return true;
        }
        if (targetKind != kCompressionLz4 ? kind != targetKind
                                          : (kind == kCompressionLzma || kind > kCompressionLz4HC)) {
            return true;
        }
    }
    return false;
}

bool ArchiveStorageConverter::OpenOutput(const char* path, int targetKind, uint32_t chunkSize) {
    if (m_OutputFile != nullptr || m_Writer != nullptr || m_Reader == nullptr) {
        return false;
    }
    if (NeedsRecompression(targetKind)) {
        m_ChunkSize = chunkSize;
        m_Writer = NewUnderLabel<ArchiveStorageWriter>(kMemFile);
        bool begun = m_Writer->Begin(path, false, false) &&
                     (targetKind != kCompressionNone ? m_Writer->BeginChunkedBlock(targetKind, 1, chunkSize)
                                                     : m_Writer->BeginStreamedBlock(kCompressionNone, 1));
        if (!begun) {
            DeleteUnderLabel(m_Writer, kMemFile);
            m_Writer = nullptr;
        }
        return begun;
    }
    m_OutputFile = NewUnderLabel<AtomicFileWriter>(kMemFile);
    if (!m_OutputFile->Open(path)) {
        DeleteUnderLabel(m_OutputFile, kMemFile);
        m_OutputFile = nullptr;
        ReportLogMessageFormatted(kLogModeError, "Unable to open archive file for writing: '%s'", path);
        return false;
    }
    m_Total = m_Reader->GetHeader().archiveSize;
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t& crc) {
    m_InputComplete = true;
    m_Semaphore.Signal();
    m_Thread.WaitForExit(true);
    if (Process() != 0) {
        return false;
    }
    if (m_OutputFile != nullptr) {
        bool closed = m_OutputFile->Commit();
        DeleteUnderLabel(m_OutputFile, kMemFile);
        m_OutputFile = nullptr;
        if (!closed) {
            ReportLogMessageFormatted(kLogModeError, "Failed to close archive file after conversion");
            return false;
        }
        crc = 0;
        return true;
    }
    if (!m_Reader->IsDirectoryComplete()) {
        return false;
    }
    for (const ArchiveNode& node : m_Reader->GetNodes()) {
        m_Writer->AddNode(node.path, node.flags, node.offset, node.size); // reports its own failures
    }
    return m_Writer->End(crc);
}

float ArchiveStorageConverter::GetProgress() const {
    uint64_t total = m_Total;
    if (!m_HeaderDone.load(std::memory_order_acquire) || total == 0) {
        return 0.0f;
    }
    return float(double(m_Processed.load()) / double(total));
}

const ArchiveDirectory* ArchiveStorageConverter::GetNodes() const {
    if (!m_HeaderDone.load(std::memory_order_acquire) || !m_Reader->IsDirectoryComplete()) {
        return nullptr;
    }
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const {
    return m_HeaderDone.load(std::memory_order_acquire) ? m_Reader->GetHeader().archiveSize : 0;
}

uint64_t ArchiveStorageConverter::GetEstimatedOutputSize() const {
    if (!m_HeaderDone.load(std::memory_order_acquire)) {
        return 0;
    }
    // A legacy web directory is still being filled by the worker until it is complete.
    uint64_t directory = m_Reader->IsDirectoryComplete() ? GetArchiveDirectorySize(m_Reader->GetNodes()) : 0;
    return m_Total + m_Reader->GetHeader().GetHeaderSize() + GetArchiveBlocksInfoSize(m_Reader->GetBlocks().size()) +
           directory;
}
