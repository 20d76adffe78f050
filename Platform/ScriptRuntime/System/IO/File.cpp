#include "Platform/ScriptRuntime/System/IO/File.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"
#include "Platform/ScriptRuntime/System/IO/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO {

namespace {

std::string Utf8Path(String* path, const char* name) {
    if (path == nullptr) {
        ScriptRaise(ScriptArgumentNullException(name));
    }
    if (path->GetLength() == 0) {
        ScriptThrow<ArgumentException>("Empty file name is not legal.", name);
    }
    return path->ToUtf8();
}

ArrayOf<uint8_t>* ReadAll(String* path) {
    FileStream* stream = new FileStream(path, FileMode::Open, FileAccess::Read);
    int64_t length = stream->get_Length();
    if (length > 0x7FFFFFC7) {
        stream->Dispose();
        ScriptThrow<IOException>("The file is too long. This operation is currently limited to supporting files "
                                 "less than 2 gigabytes in size.");
    }
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(length);
    int32_t done = 0;
    try {
        // The length may change while reading; what the file holds at the end counts.
        while (done < length) {
            int32_t n = stream->Read(bytes, done, static_cast<int32_t>(length) - done);
            if (n == 0) {
                break;
            }
            done += n;
        }
    } catch (...) {
        stream->Dispose();
        throw;
    }
    stream->Dispose();
    if (done == length) {
        return bytes;
    }
    ArrayOf<uint8_t>* shorter = ArrayOf<uint8_t>::New(done);
    std::memcpy(shorter->Data(), bytes->Data(), static_cast<size_t>(done));
    return shorter;
}

void WriteAll(String* path, FileMode mode, std::string_view first, std::string_view second) {
    FileStream* stream = new FileStream(path, mode, FileAccess::Write);
    try {
        for (std::string_view part : {first, second}) {
            ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(static_cast<int64_t>(part.size()));
            std::memcpy(bytes->Data(), part.data(), part.size());
            stream->Write(bytes, 0, static_cast<int32_t>(part.size()));
        }
    } catch (...) {
        stream->Dispose();
        throw;
    }
    stream->Dispose();
}

} // namespace

bool File::Exists(String* path) {
    if (path == nullptr || path->GetLength() == 0) {
        return false;
    }
    struct stat info {};
    return ::stat(path->ToUtf8().c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void File::Delete(String* path) {
    std::string name = Utf8Path(path, "path");
    if (::unlink(name.c_str()) == 0) {
        return;
    }
    int error = errno;
    if (error != ENOENT) {
        ScriptRaiseFileError(error, name);
    }
    size_t slash = name.find_last_of('/');
    struct stat info {};
    if (slash != std::string::npos && slash > 0 && ::stat(name.substr(0, slash).c_str(), &info) != 0) {
        ScriptRaiseFileError(ENOTDIR, name);
    }
}

void File::Copy(String* source, String* destination, bool overwrite) {
    Utf8Path(source, "sourceFileName");
    std::string to = Utf8Path(destination, "destFileName");
    ArrayOf<uint8_t>* bytes = ReadAll(source);
    std::string_view content(reinterpret_cast<const char*>(bytes->Data()), bytes->GetLength());
    ScriptReplaceFile(to, {content}, overwrite);
}

void File::Move(String* source, String* destination) {
    std::string from = Utf8Path(source, "sourceFileName");
    std::string to = Utf8Path(destination, "destFileName");
    if (!Exists(source)) {
        ScriptRaiseFileError(ENOENT, from);
    }
    struct stat info {};
    if (::stat(to.c_str(), &info) == 0) {
        ScriptThrow<IOException>("Cannot create a file when that file already exists.");
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        ScriptRaiseFileError(errno, to);
    }
}

ArrayOf<uint8_t>* File::ReadAllBytes(String* path) {
    Utf8Path(path, "path");
    return ReadAll(path);
}

void File::WriteAllBytes(String* path, ArrayOf<uint8_t>* bytes) {
    std::string name = Utf8Path(path, "path");
    if (bytes == nullptr) {
        ScriptRaise(ScriptArgumentNullException("bytes"));
    }
    ScriptReplaceFile(name, {std::string_view(reinterpret_cast<const char*>(bytes->Data()), bytes->GetLength())}, true);
}

String* File::ReadAllText(String* path, Text::Encoding* encoding) {
    Utf8Path(path, "path");
    ArrayOf<uint8_t>* bytes = ReadAll(path);
    std::string_view content(reinterpret_cast<const char*>(bytes->Data()), bytes->GetLength());
    if (content.starts_with("\xEF\xBB\xBF")) {
        return String::New(Text::Encoding::get_UTF8()->Decode(content.substr(3)));
    }
    if (content.starts_with("\xFF\xFE")) {
        return String::New(Text::Encoding::get_Unicode()->Decode(content.substr(2)));
    }
    if (content.starts_with("\xFE\xFF")) {
        return String::New(Text::Encoding::get_BigEndianUnicode()->Decode(content.substr(2)));
    }
    return String::New((encoding ? encoding : Text::Encoding::get_UTF8())->Decode(content));
}

void File::WriteAllText(String* path, String* text, Text::Encoding* encoding) {
    std::string name = Utf8Path(path, "path");
    std::u16string_view units = text ? text->View() : std::u16string_view();
    if (encoding == nullptr) {
        ScriptReplaceFile(name, {ScriptUtf16ToUtf8(units)}, true);
    } else {
        ScriptReplaceFile(name, {encoding->Preamble(), encoding->Encode(units)}, true);
    }
}

void File::AppendAllText(String* path, String* text) {
    Utf8Path(path, "path");
    WriteAll(path, FileMode::Append, ScriptUtf16ToUtf8(text ? text->View() : std::u16string_view()), {});
}

} // namespace System::IO
