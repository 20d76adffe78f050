#include "Platform/ScriptRuntime/System/IO/FileStream.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO {

FileStream::FileStream(String* path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite) {}

FileStream::FileStream(String* path, FileMode mode, FileAccess access) : m_Name(path), m_Access(access) {
    if (path == nullptr) {
        ScriptRaise(ScriptArgumentNullException("path"));
    }
    if (path->GetLength() == 0) {
        ScriptThrow<ArgumentException>("Empty path name is not legal.", "path");
    }
    bool writes = (static_cast<int32_t>(access) & 2) != 0;
    if (!writes && mode != FileMode::Open && mode != FileMode::OpenOrCreate) {
        ScriptThrow<ArgumentException>("Combining FileMode and FileAccess is invalid.", "access");
    }
    int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    switch (mode) {
        case FileMode::CreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case FileMode::Create:
            flags |= O_CREAT | O_TRUNC;
            break;
        case FileMode::Open:
            break;
        case FileMode::OpenOrCreate:
        case FileMode::Append:
            flags |= O_CREAT;
            break;
        case FileMode::Truncate:
            flags |= O_TRUNC;
            break;
        default:
            ScriptThrow<ArgumentOutOfRangeException>("Enum value was out of legal range.", "mode");
    }
    std::string name = path->ToUtf8();
    int descriptor = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        int error = errno;
        // A missing folder on the way is a missing part of the path, not a missing file.
        std::string folder = name.substr(0, name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/'));
        struct stat info {};
        if (error == ENOENT && !folder.empty() && ::stat(folder.c_str(), &info) != 0) {
            error = ENOTDIR;
        }
        ScriptRaiseFileError(error, name);
    }
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        ScriptRaiseFileError(EISDIR, name);
    }
    m_Descriptor = descriptor;
    if (mode == FileMode::Append) {
        m_AppendStart = ::lseek(descriptor, 0, SEEK_END);
    }
}

int FileStream::Descriptor() {
    if (m_Descriptor < 0) {
        RaiseClosed();
    }
    return m_Descriptor;
}

int64_t FileStream::get_Length() {
    struct stat info {};
    if (::fstat(Descriptor(), &info) != 0) {
        ScriptRaiseFileError(errno, m_Name->ToUtf8());
    }
    return info.st_size;
}

int64_t FileStream::get_Position() {
    return ::lseek(Descriptor(), 0, SEEK_CUR);
}

void FileStream::set_Position(int64_t position) {
    if (position < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", "value");
    }
    Seek(position, SeekOrigin::Begin);
}

int32_t FileStream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) {
    CheckRange(buffer, offset, count);
    int descriptor = Descriptor();
    if (!get_CanRead()) {
        RaiseUnsupported("Stream does not support reading.");
    }
    while (true) {
        ssize_t n = ::read(descriptor, buffer->Data() + offset, static_cast<size_t>(count));
        if (n >= 0) {
            return static_cast<int32_t>(n);
        }
        if (errno != EINTR) {
            ScriptRaiseFileError(errno, m_Name->ToUtf8());
        }
    }
}

void FileStream::Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) {
    CheckRange(buffer, offset, count);
    int descriptor = Descriptor();
    if (!get_CanWrite()) {
        RaiseUnsupported("Stream does not support writing.");
    }
    const uint8_t* at = buffer->Data() + offset;
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        ssize_t n = ::write(descriptor, at, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ScriptRaiseFileError(errno, m_Name->ToUtf8());
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    int descriptor = Descriptor();
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? get_Position() : get_Length();
    if (base + offset < m_AppendStart) {
        ScriptThrow<IOException>(m_AppendStart > 0 ? "Unable seek backward to overwrite data that previously existed "
                                                     "in a file opened in Append mode."
                                                   : "An attempt was made to move the position before the "
                                                     "beginning of the stream.");
    }
    return ::lseek(descriptor, base + offset, SEEK_SET);
}

void FileStream::SetLength(int64_t length) {
    int descriptor = Descriptor();
    if (length < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", "value");
    }
    if (!get_CanWrite()) {
        RaiseUnsupported("Stream does not support writing.");
    }
    if (::ftruncate(descriptor, length) != 0) {
        ScriptRaiseFileError(errno, m_Name->ToUtf8());
    }
    if (get_Position() > length) {
        ::lseek(descriptor, length, SEEK_SET);
    }
}

void FileStream::Flush() {
    Descriptor();
}

void FileStream::Dispose() {
    if (m_Descriptor >= 0) {
        ::close(m_Descriptor);
        m_Descriptor = -1;
    }
}

void FileStream::Finalize() {
    Dispose();
}

} // namespace System::IO
