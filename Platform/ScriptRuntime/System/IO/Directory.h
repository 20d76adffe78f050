#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"

namespace System::IO {

// Folder operations. A null path raises ArgumentNullException; a missing folder DirectoryNotFoundException.
struct Directory {
    static bool Exists(String* path);
    // Creates the folder and its missing parents; an existing folder is no error.
    static void CreateDirectory(String* path);
    // Raises IOException for a folder that is not empty unless `recursive`.
    static void Delete(String* path, bool recursive = false);
    // Paths (the folder joined with each name) of the files, or folders, whose names match `searchPattern`
    // ('*' any run of characters, '?' one character), in the file system's listing order.
    static ArrayOf<String*>* GetFiles(String* path, String* searchPattern = nullptr);
    static ArrayOf<String*>* GetDirectories(String* path, String* searchPattern = nullptr);
};

} // namespace System::IO
