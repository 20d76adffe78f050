#pragma once

#include "Platform/ScriptRuntime/System/Exception.h"

namespace System {

class UnauthorizedAccessException : public SystemException {
    SCRIPT_OBJECT(UnauthorizedAccessException, SystemException)

public:
    UnauthorizedAccessException() { m_HResult = static_cast<int32_t>(0x80070005); }
};

} // namespace System

namespace System::IO {

class IOException : public SystemException {
    SCRIPT_OBJECT(IOException, SystemException)

public:
    IOException() { m_HResult = static_cast<int32_t>(0x80131620); }
};

class FileNotFoundException : public IOException {
    SCRIPT_OBJECT(FileNotFoundException, IOException)

public:
    FileNotFoundException() { m_HResult = static_cast<int32_t>(0x80070002); }
};

class DirectoryNotFoundException : public IOException {
    SCRIPT_OBJECT(DirectoryNotFoundException, IOException)

public:
    DirectoryNotFoundException() { m_HResult = static_cast<int32_t>(0x80070003); }
};

class EndOfStreamException : public IOException {
    SCRIPT_OBJECT(EndOfStreamException, IOException)

public:
    EndOfStreamException() { m_HResult = static_cast<int32_t>(0x80070026); }
};

// Raises the error that matches `error` (an errno value) for an operation on `path`.
[[noreturn]] void ScriptRaiseFileError(int error, const std::string& path);

} // namespace System::IO
