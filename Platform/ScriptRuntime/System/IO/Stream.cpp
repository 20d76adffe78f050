#include "Platform/ScriptRuntime/System/IO/Stream.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"

#include <cstring>

namespace System::IO {

void ScriptRaiseFileError(int error, const std::string& path) {
    std::string message;
    switch (error) {
        case ENOENT:
            message = "Could not find file \"" + path + "\".";
            ScriptThrow<FileNotFoundException>(message.c_str());
        case ENOTDIR:
            message = "Could not find a part of the path \"" + path + "\".";
            ScriptThrow<DirectoryNotFoundException>(message.c_str());
        case EACCES:
        case EPERM:
        case EISDIR:
            message = "Access to the path \"" + path + "\" is denied.";
            ScriptThrow<UnauthorizedAccessException>(message.c_str());
        case EEXIST:
            message = "The file '" + path + "' already exists.";
            ScriptThrow<IOException>(message.c_str());
        default:
            message = std::string(std::strerror(error)) + " : '" + path + "'";
            ScriptThrow<IOException>(message.c_str());
    }
}

int32_t Stream::ReadByte() {
    ArrayOf<uint8_t>* one = ArrayOf<uint8_t>::New(1);
    return Read(one, 0, 1) == 0 ? -1 : one->Data()[0];
}

void Stream::WriteByte(uint8_t value) {
    ArrayOf<uint8_t>* one = ArrayOf<uint8_t>::New(1);
    one->Data()[0] = value;
    Write(one, 0, 1);
}

void Stream::CopyTo(Stream* destination) {
    if (destination == nullptr) {
        ScriptRaise(ScriptArgumentNullException("destination"));
    }
    ArrayOf<uint8_t>* buffer = ArrayOf<uint8_t>::New(81920);
    for (int32_t read; (read = Read(buffer, 0, 81920)) > 0;) {
        destination->Write(buffer, 0, read);
    }
}

void Stream::CheckRange(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) {
    if (buffer == nullptr) {
        ScriptRaise(ScriptArgumentNullException("buffer"));
    }
    if (offset < 0 || count < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", offset < 0 ? "offset" : "count");
    }
    if (static_cast<int64_t>(buffer->GetLength()) - offset < count) {
        ScriptThrow<ArgumentException>("Offset and length were out of bounds for the array or count is greater than "
                                       "the number of elements from index to the end of the source collection.");
    }
}

void Stream::RaiseClosed() {
    ScriptThrow<ObjectDisposedException>("Cannot access a closed Stream.");
}

void Stream::RaiseUnsupported(const char* message) {
    ScriptThrow<NotSupportedException>(message);
}

} // namespace System::IO
