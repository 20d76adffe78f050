// Sequences of file operations on a few "mem:" files, checked step by step against a model of what each
// file holds and what each open file may do. The input is a little program, one operation after another:
//
//   0 open (handle, path, mode)     1 close (handle)               2 write at (handle, position, count)
//   3 read at (handle, position, count)   4 write (handle, count)  5 read (handle, count)
//   6 set length (handle, length)   7 seek (handle, offset, origin)
//   8 delete (path)                 9 move (path, path)
//  10 write at, or set length, beyond what a memory file holds (handle, kind, count, distance)
//
// Each operand is one byte (handle, path, mode, origin, kind) or two (position, count, length, offset;
// a seek's offset is eight bytes when its origin byte has the top bit); positions and lengths reach about
// 64 KiB, eight blocks of a memory file, except in operation 10, which must be refused.
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two spellings of one file (keys ignore case), and two more files.
constexpr const char* kPaths[] = {"mem:/fuzz/a.bin", "mem:/FUZZ/A.bin", "mem:/fuzz/b.bin", "mem:/fuzz/c.bin"};
constexpr const char* kKeys[] = {"fuzz/a.bin", "fuzz/a.bin", "fuzz/b.bin", "fuzz/c.bin"};
constexpr size_t kHandles = 4;
constexpr int kMaxOperations = 256;

enum State { kIdle, kReading, kWriting };

// With VESPRIN_FUZZ_TRACE set, each operation is printed: what a crash input did, step by step.
__attribute__((format(printf, 1, 2))) void Trace(const char* format, ...) {
    static const bool on = std::getenv("VESPRIN_FUZZ_TRACE") != nullptr;
    if (on) {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }
}

struct ModelFile {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    State state = kIdle;
};

struct Handle {
    std::unique_ptr<FileAccessor> file;
    std::shared_ptr<std::vector<uint8_t>> bytes; // the data it was opened on, which may have moved or gone
    std::string key;
    int mode = 0;
    uint64_t position = 0;
};

class Program {
public:
    explicit Program(FuzzInput& input) : m_Input(input) {}
    ~Program();
    void Run();

private:
    void Open();
    void Close(size_t h);
    void WriteAt(size_t h, uint64_t position, uint64_t count);
    void ReadAt(size_t h, uint64_t position, uint64_t count);
    void SetLength(size_t h, uint64_t length);
    void Seek(size_t h, int64_t offset, int origin);
    void Refused(size_t h);
    void Delete(size_t p);
    void Move(size_t from, size_t to);
    void CheckHandle(size_t h);
    size_t NextHandle() { return m_Input.Byte() % kHandles; }
    size_t NextPath() { return m_Input.Byte() % std::size(kPaths); }

    FuzzInput& m_Input;
    std::map<std::string, ModelFile> m_Files;
    Handle m_Handles[kHandles];
    uint8_t m_Stamp = 0; // varies the bytes of each write
};

Program::~Program() {
    for (size_t h = 0; h < kHandles; ++h) {
        Close(h);
    }
    for (const char* path : kPaths) {
        FileEntry(path).Delete(false);
    }
}

void Program::Run() {
    for (int i = 0; i < kMaxOperations && !m_Input.Empty(); ++i) {
        switch (m_Input.Byte() % 11) {
            case 0:
                Open();
                break;
            case 1:
                Close(NextHandle());
                break;
            case 2: {
                size_t h = NextHandle();
                uint64_t position = m_Input.U16();
                WriteAt(h, position, m_Input.U16() % 20000);
                break;
            }
            case 3: {
                size_t h = NextHandle();
                uint64_t position = m_Input.U16();
                ReadAt(h, position, m_Input.U16() % 20000);
                break;
            }
            case 4: {
                size_t h = NextHandle();
                WriteAt(h, m_Handles[h].position, m_Input.U16() % 20000);
                break;
            }
            case 5: {
                size_t h = NextHandle();
                ReadAt(h, m_Handles[h].position, m_Input.U16() % 20000);
                break;
            }
            case 6: {
                size_t h = NextHandle();
                SetLength(h, m_Input.U16());
                break;
            }
            case 7: {
                size_t h = NextHandle();
                uint8_t origin = m_Input.Byte();
                int64_t offset = static_cast<int16_t>(m_Input.U16());
                if ((origin & 0x80) != 0) {
                    offset = static_cast<int64_t>(uint64_t(m_Input.U32()) | uint64_t(m_Input.U32()) << 32);
                }
                Seek(h, offset, kSeekBegin + (origin & 0x7f) % 3);
                break;
            }
            case 8:
                Delete(NextPath());
                break;
            case 9: {
                size_t from = NextPath();
                Move(from, NextPath());
                break;
            }
            default:
                Refused(NextHandle());
                break;
        }
    }
}

void Program::Open() {
    size_t h = NextHandle();
    size_t p = NextPath();
    int mode = m_Input.Byte() % 4;
    Handle& handle = m_Handles[h];
    if (handle.file != nullptr) {
        return;
    }
    // Readers share a file; a writer shuts out new readers and writers until the file is idle again.
    std::string key = kKeys[p];
    bool expected;
    auto found = m_Files.find(key);
    if (mode == kFileRead) {
        expected = found != m_Files.end() && found->second.state != kWriting;
    } else {
        if (found == m_Files.end()) {
            found = m_Files.emplace(key, ModelFile{std::make_shared<std::vector<uint8_t>>()}).first;
        }
        expected = found->second.state != kWriting;
    }
    auto file = std::make_unique<FileAccessor>();
    bool opened = file->Open(kPaths[p], mode);
    Trace("open %zu %s mode %d: %d, expected %d", h, kPaths[p], mode, opened, expected);
    FUZZ_CHECK(opened == expected);
    if (!opened) {
        return;
    }
    ModelFile& model = found->second;
    model.state = mode == kFileRead ? kReading : kWriting;
    if (mode == kFileWrite) {
        model.bytes->clear();
    }
    handle = Handle{std::move(file), model.bytes, key, mode, mode == kFileAppend ? model.bytes->size() : 0};
    CheckHandle(h);
}

void Program::Close(size_t h) {
    Handle& handle = m_Handles[h];
    if (handle.file == nullptr) {
        return;
    }
    Trace("close %zu", h);
    FUZZ_CHECK(handle.file->Close());
    std::string key = handle.key;
    handle = Handle();
    // The file at the handle's path is idle again once no open file holds its data.
    auto found = m_Files.find(key);
    if (found != m_Files.end() && std::none_of(std::begin(m_Handles), std::end(m_Handles), [&](const Handle& other) {
            return other.file != nullptr && other.bytes == found->second.bytes;
        })) {
        found->second.state = kIdle;
    }
}

void Program::WriteAt(size_t h, uint64_t position, uint64_t count) {
    Handle& handle = m_Handles[h];
    if (handle.file == nullptr) {
        return;
    }
    std::vector<uint8_t> bytes(count);
    ++m_Stamp;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = uint8_t(m_Stamp * 31 + i * 7 + (i >> 8));
    }
    uint64_t written = ~0ull;
    bool ok = handle.file->WriteAt(position, count, bytes.data(), &written);
    Trace("write %zu at %llu, %llu bytes: %d, %llu written", h, (unsigned long long)position, (unsigned long long)count,
          ok, (unsigned long long)written);
    if (handle.mode == kFileRead) {
        FUZZ_CHECK(!ok);
        return;
    }
    FUZZ_CHECK(ok && written == count);
    std::vector<uint8_t>& model = *handle.bytes;
    if (count > 0) {
        model.resize(std::max<uint64_t>(model.size(), position + count));
        std::copy(bytes.begin(), bytes.end(), model.begin() + ptrdiff_t(position));
    }
    handle.position = position + count;
    CheckHandle(h);
}

void Program::ReadAt(size_t h, uint64_t position, uint64_t count) {
    Handle& handle = m_Handles[h];
    if (handle.file == nullptr) {
        return;
    }
    // A guard byte after the room given catches a read of more than was asked.
    std::vector<uint8_t> bytes(count + 1, 0xA5);
    uint64_t got = ~0ull;
    bool ok = handle.file->ReadAt(position, count, bytes.data(), &got);
    Trace("read %zu at %llu, %llu bytes: %d, %llu read", h, (unsigned long long)position, (unsigned long long)count, ok,
          (unsigned long long)got);
    FUZZ_CHECK(bytes[count] == 0xA5);
    if (handle.mode == kFileWrite || handle.mode == kFileAppend) {
        FUZZ_CHECK(!ok && got == 0);
        return;
    }
    FUZZ_CHECK(ok);
    const std::vector<uint8_t>& model = *handle.bytes;
    uint64_t expected = position >= model.size() ? 0 : std::min<uint64_t>(count, model.size() - position);
    FUZZ_CHECK(got == expected);
    FUZZ_CHECK(got == 0 ||
               std::equal(bytes.begin(), bytes.begin() + ptrdiff_t(got), model.begin() + ptrdiff_t(position)));
    // A read from the end on leaves the position; any other moves it past what was read.
    if (position < model.size()) {
        handle.position = position + got;
    }
    CheckHandle(h);
}

void Program::SetLength(size_t h, uint64_t length) {
    Handle& handle = m_Handles[h];
    if (handle.file == nullptr) {
        return;
    }
    bool ok = handle.file->SetLength(length);
    Trace("set length %zu to %llu: %d", h, (unsigned long long)length, ok);
    FUZZ_CHECK(ok == (handle.mode != kFileRead));
    if (ok) {
        // What lies beyond the old end reads as zeros, also after the file was shorter in between.
        handle.bytes->resize(length, 0);
    }
    CheckHandle(h);
}

void Program::Seek(size_t h, int64_t offset, int origin) {
    Handle& handle = m_Handles[h];
    if (handle.file == nullptr) {
        return;
    }
    // Wide enough that no offset overflows.
    auto size = static_cast<__int128>(handle.bytes->size());
    __int128 target = origin == kSeekEnd       ? size - offset
                      : origin == kSeekCurrent ? static_cast<__int128>(handle.position) + offset
                                               : static_cast<__int128>(offset);
    bool expected = target >= 0 && target <= size;
    bool moved = handle.file->Seek(offset, origin);
    Trace("seek %zu by %lld from %d: %d", h, (long long)offset, origin, moved);
    FUZZ_CHECK(moved == expected);
    if (expected) {
        handle.position = static_cast<uint64_t>(target);
    }
    CheckHandle(h);
}

// A write that would end beyond the largest memory file, or a length beyond it, is refused whole and
// changes nothing (a far write once sized the block table from its position alone).
void Program::Refused(size_t h) {
    uint8_t kind = m_Input.Byte();
    uint64_t count = 1 + m_Input.Byte();
    uint64_t distance = uint64_t(m_Input.U16()) << (kind % 31);
    Handle& handle = m_Handles[h];
    if (handle.file == nullptr) {
        return;
    }
    if ((kind & 0x80) != 0) {
        FUZZ_CHECK(!handle.file->SetLength(kMaxMemoryFileSize + 1 + distance));
    } else {
        // Ends just beyond the largest size, further on, or wraps round the end of the position range.
        uint64_t position = (kind & 0x40) != 0 ? UINT64_MAX - distance : kMaxMemoryFileSize - count + 1 + distance;
        std::vector<uint8_t> bytes(count, 0x5A);
        uint64_t written = ~0ull;
        FUZZ_CHECK(!handle.file->WriteAt(position, count, bytes.data(), &written));
        FUZZ_CHECK(written == 0);
    }
    CheckHandle(h);
}

// Open files keep the data they were opened on.
void Program::Delete(size_t p) {
    auto found = m_Files.find(kKeys[p]);
    bool deleted = FileEntry(kPaths[p]).Delete(false);
    Trace("delete %s: %d", kPaths[p], deleted);
    FUZZ_CHECK(deleted == (found != m_Files.end()));
    if (found != m_Files.end()) {
        m_Files.erase(found);
    }
}

// The destination takes the source's data and keeps its own state; one open for writing is not replaced.
void Program::Move(size_t from, size_t to) {
    auto source = m_Files.find(kKeys[from]);
    auto destination = m_Files.find(kKeys[to]);
    bool expected = source != m_Files.end() &&
                    (destination == m_Files.end() || (destination != source && destination->second.state != kWriting));
    FileEntry sourceEntry(kPaths[from]);
    FileEntry destinationEntry(kPaths[to]);
    bool moved = sourceEntry.handler->Move(sourceEntry, destinationEntry);
    Trace("move %s to %s: %d", kPaths[from], kPaths[to], moved);
    FUZZ_CHECK(moved == expected);
    if (!expected) {
        return;
    }
    if (destination == m_Files.end()) {
        destination = m_Files.emplace(kKeys[to], ModelFile{}).first;
    }
    destination->second.bytes = source->second.bytes;
    m_Files.erase(source);
}

void Program::CheckHandle(size_t h) {
    Handle& handle = m_Handles[h];
    FUZZ_CHECK(handle.file->GetLength() == handle.bytes->size());
    FUZZ_CHECK(handle.file->GetPosition() == handle.position);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static MemoryFileSystem* files = [] {
        StartFuzzEngine();
        return GetFileSystem()->AcquireMemoryFileSystem(); // "mem:" paths reach it from now on
    }();
    return files != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    FuzzInput input(data, size);
    Program program(input);
    program.Run();
    return 0;
}
