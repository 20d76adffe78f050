// Any bytes, taken as an archive file in memory, must either be refused or read: header, block table and
// directory, then the whole uncompressed range in order, then each node through its own file. What the
// nodes give must be what the range gave at their offsets.
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Decoded bytes looked at per input: enough for every seed, small enough for thousands of runs a second.
constexpr uint64_t kRangeLimit = 1 << 20;
constexpr uint64_t kNodeLimit = 256 << 10;
constexpr size_t kNodeCount = 8;
constexpr uint64_t kPiece = 4096;

// The range from 0 on, in pieces, up to the first short or failed read.
std::vector<uint8_t> ReadRange(ArchiveStorageReader& reader) {
    std::vector<uint8_t> range;
    uint64_t end = std::min(reader.GetUncompressedSize(), kRangeLimit);
    std::vector<uint8_t> piece(kPiece);
    while (range.size() < end) {
        uint64_t want = std::min<uint64_t>(kPiece, end - range.size());
        uint64_t got = 0;
        if (!reader.Read(range.size(), want, piece.data(), &got) || got == 0) {
            break;
        }
        FUZZ_CHECK(got <= want);
        range.insert(range.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(got));
        if (got < want) {
            break;
        }
    }
    return range;
}

void ReadNode(ArchiveStorageReader* reader, const ArchiveNode& node, const std::vector<uint8_t>& range) {
    ArchiveReadFile file(reader, node);
    uint64_t length = std::min(node.size, kNodeLimit);
    std::vector<uint8_t> bytes(kPiece);
    uint64_t position = 0;
    while (position < length) {
        uint64_t want = std::min(kPiece, length - position);
        uint64_t got = 0;
        if (!file.Read(want, bytes.data(), &got) || got == 0) {
            break;
        }
        FUZZ_CHECK(got <= want);
        FUZZ_CHECK(file.GetPosition() == position + got);
        // Where the range was read, the node must agree with it.
        uint64_t start = node.offset + position;
        if (start < range.size()) {
            uint64_t common = std::min<uint64_t>(got, range.size() - start);
            FUZZ_CHECK(std::memcmp(bytes.data(), range.data() + start, common) == 0);
        }
        position += got;
    }
    // Seeks stay inside the node: its size itself is refused (but for the position 0 of an empty node),
    // the last byte is not.
    FUZZ_CHECK(!file.Seek(0, kSeekEnd) || node.size == 0);
    if (node.size > 0) {
        FUZZ_CHECK(file.Seek(static_cast<int64_t>(node.size - 1), kSeekBegin));
        uint8_t last = 0;
        uint64_t got = 0;
        file.Read(1, &last, &got);
        FUZZ_CHECK(got <= 1);
    }
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzEngine();
    // The reader reads in place; the copy keeps the fuzzer's buffer out of reach of any write.
    std::vector<uint8_t> bytes(data, data + size);
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    FileEntry entry = MakeMemoryFileEntry(kMemFile, kFileRead, bytes.data(), bytes.size(), false);
    if (reader->ReadHeader(entry, 0) == kArchiveParseDone) {
        std::vector<uint8_t> range = ReadRange(*reader);
        // Reading at the end of the range fails.
        uint8_t byte = 0;
        uint64_t got = 0;
        FUZZ_CHECK(!reader->Read(reader->GetUncompressedSize(), 1, &byte, &got));
        if (reader->IsDirectoryComplete()) {
            const ArchiveDirectory& nodes = reader->GetNodes();
            for (size_t i = 0; i < nodes.size() && i < kNodeCount; ++i) {
                ReadNode(reader, nodes[i], range);
            }
        }
        reader->Close();
    }
    ThreadSharedObject::Release(reader);
    return 0;
}
