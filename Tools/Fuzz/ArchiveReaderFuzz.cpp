// libFuzzer target: any bytes given to the archive reader as an in-memory file must fail cleanly or read.
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    FileEntry entry = MakeMemoryFileEntry(kMemFile, kFileRead, bytes.data(), bytes.size(), false);
    if (reader->ReadHeader(entry, 0) == kArchiveParseDone) {
        std::vector<uint8_t> out(4096);
        for (uint64_t position = 0; position < reader->GetUncompressedSize() && position < (1u << 20);
             position += out.size()) {
            uint64_t got = 0;
            if (!reader->Read(position, out.size(), out.data(), &got) || got == 0) {
                break;
            }
        }
        reader->Close();
    }
    ThreadSharedObject::Release(reader);
    return 0;
}
