#pragma once

#include "Platform/ScriptRuntime/System/String.h"

namespace System::IO {

// Path texts of the file system; '/' separates folders.
struct Path {
    static constexpr char16_t DirectorySeparatorChar = u'/';
    static constexpr char16_t AltDirectorySeparatorChar = u'/';

    // `second` alone when it is rooted; a separator is added between the parts when missing. Raise
    // ArgumentNullException for a null part.
    static String* Combine(String* first, String* second);
    static String* Combine(String* first, String* second, String* third);
    // The part after the last separator; null for null.
    static String* GetFileName(String* path);
    static String* GetFileNameWithoutExtension(String* path);
    // The part before the last separator; the empty text without one, null for null or a root.
    static String* GetDirectoryName(String* path);
    // The extension with its dot; empty when none.
    static String* GetExtension(String* path);
    static bool HasExtension(String* path);
    // `extension` (with or without its dot) in place of the old one; null removes it.
    static String* ChangeExtension(String* path, String* extension);
    static bool IsPathRooted(String* path);
    // Absolute, against the working folder, with "." and ".." resolved.
    static String* GetFullPath(String* path);
    static String* GetTempPath();
};

} // namespace System::IO
