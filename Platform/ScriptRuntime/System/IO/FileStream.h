#pragma once

#include "Platform/ScriptRuntime/System/IO/Stream.h"
#include "Platform/ScriptRuntime/System/String.h"

namespace System::IO {

enum class FileMode : int32_t { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class FileAccess : int32_t { Read = 1, Write = 2, ReadWrite = 3 };

// A stream over a file of the file system, unbuffered. The descriptor is closed by Dispose or, failing
// that, by the finaliser.
class FileStream final : public Stream {
    SCRIPT_OBJECT(FileStream, Stream)
    SCRIPT_FINALIZABLE

public:
    // Read-write, except Append which writes only. Raises FileNotFoundException,
    // DirectoryNotFoundException, UnauthorizedAccessException or IOException when the file cannot be opened.
    FileStream(String* path, FileMode mode);
    FileStream(String* path, FileMode mode, FileAccess access);

    String* get_Name() { return m_Name; }
    bool get_CanRead() override { return m_Descriptor >= 0 && (static_cast<int32_t>(m_Access) & 1) != 0; }
    bool get_CanWrite() override { return m_Descriptor >= 0 && (static_cast<int32_t>(m_Access) & 2) != 0; }
    bool get_CanSeek() override { return m_Descriptor >= 0; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t position) override;
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Flush() override;
    void Dispose() override;
    void Finalize() override;

private:
    int Descriptor();

    String* m_Name = nullptr;
    FileAccess m_Access = FileAccess::Read;
    int32_t m_Descriptor = -1;
    int64_t m_AppendStart = 0; // an appending stream cannot move before the old end
};

} // namespace System::IO
