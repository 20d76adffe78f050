#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace System::IO {

// Replaces the whole file at `path` with `parts`, one after the other, as the engine replaces files
// below this layer cannot reach it: the bytes go to "<name>.replace-<16 hex digits>.tmp" beside the file,
// locked while they are written, which is flushed, synced, renamed over the file and the folder synced.
// A kill leaves the old file or the new one; a failure removes the temporary and keeps the old file.
// Temporaries of killed writers (nobody holds their lock) go at the next write of the same file.
//
// A link is followed; an existing file keeps its permission bits; a device or a pipe is written in place.
// Without `overwrite` an existing file is not replaced (IOException). Failures raise the errors of
// FileStream: a missing folder DirectoryNotFoundException, a folder or a file that may not be written
// UnauthorizedAccessException.
void ScriptReplaceFile(const std::string& path, std::initializer_list<std::string_view> parts, bool overwrite);

} // namespace System::IO
