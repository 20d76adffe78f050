#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/IO/FileStream.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Text/Encoding.h"

namespace System::IO {

// Whole-file operations. A null path raises ArgumentNullException; file-system failures raise the errors
// of FileStream.
struct File {
    // False for null, empty and folders.
    static bool Exists(String* path);
    // A missing file is no error; a missing folder raises DirectoryNotFoundException.
    static void Delete(String* path);
    // The destination is written as WriteAllBytes writes; without `overwrite` an existing one raises
    // IOException.
    static void Copy(String* source, String* destination, bool overwrite = false);
    // Raises IOException when the destination exists.
    static void Move(String* source, String* destination);
    static ArrayOf<uint8_t>* ReadAllBytes(String* path);
    // Replaces the file's content whole (ReplaceFile.h): a failure or a kill leaves the old file or the new
    // one, never part of either.
    static void WriteAllBytes(String* path, ArrayOf<uint8_t>* bytes);
    // Decodes by the byte-order mark (UTF-8, UTF-16 either way), else with `encoding` (UTF-8 when null).
    static String* ReadAllText(String* path, Text::Encoding* encoding = nullptr);
    // UTF-8 without a byte-order mark, or `encoding` with its preamble; replaced whole as WriteAllBytes.
    static void WriteAllText(String* path, String* text, Text::Encoding* encoding = nullptr);
    static void AppendAllText(String* path, String* text);
    static FileStream* Open(String* path, FileMode mode) { return new FileStream(path, mode); }
    static FileStream* Open(String* path, FileMode mode, FileAccess access) {
        return new FileStream(path, mode, access);
    }
    static FileStream* OpenRead(String* path) { return new FileStream(path, FileMode::Open, FileAccess::Read); }
    static FileStream* OpenWrite(String* path) {
        return new FileStream(path, FileMode::OpenOrCreate, FileAccess::Write);
    }
    static FileStream* Create(String* path) { return new FileStream(path, FileMode::Create); }
};

} // namespace System::IO
