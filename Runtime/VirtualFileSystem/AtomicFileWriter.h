#pragma once

// The engine's one way to replace a whole file. The new contents go to a temporary beside the target,
// named "<target name>.replace-<16 hex digits>.tmp"; Commit flushes it, syncs it to the disk, renames it
// over the target and syncs the folder. A kill at any moment leaves the old file or the new one, never a
// mix; a failure removes the temporary and leaves the target as it was.
//
// What a path gets depends on who serves it:
// - local paths (every path no mounted handler claims, the player data folder included): the whole
//   sequence. While a writer works its temporary is locked (flock); opening the next writer of the same
//   target removes the temporaries nobody holds locked, which are those of writers that were killed. A
//   symbolic link is followed: the file it names is replaced. An existing target keeps its permission
//   bits; one that is a folder or may not be written is refused, as an in-place write would be. A target
//   that is a device or a pipe is written in place: it holds no contents to keep.
// - "mem:/" paths: the same steps through the memory file system (the temporary is moved over the target
//   when the writing is done); there is nothing to sync, and nothing outlives the process.
// - archive paths are read-only: Open fails and nothing is created.

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstdint>

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // An uncommitted temporary is abandoned.
    ~AtomicFileWriter() { Abandon(); }

    // Creates the temporary beside `target`, open for reading and writing at position 0. False when it
    // cannot be made; nothing is left behind then.
    bool Open(const char* target);
    bool IsOpen() const { return m_Open; }
    // The temporary, for every read, write, seek and length change until Commit or Abandon.
    FileAccessor& GetFile() { return m_File; }
    // Puts the temporary in the target's place. False when the temporary cannot be flushed, synced or
    // renamed: it is removed and the target is as it was. The writer is closed either way.
    bool Commit();
    // Closes and removes the temporary; the target is as it was. Harmless when nothing is open.
    void Abandon();

    // The file that Commit replaces (a followed link's destination) and the temporary's path.
    const char* GetTargetPath() const { return m_Target.c_str(); }
    const char* GetTemporaryPath() const { return m_Temporary.c_str(); }

private:
    bool OpenLocal();
    bool OpenThroughHandler();

    EngineString m_Target;
    EngineString m_Temporary;
    FileAccessor m_File;
    int m_Lock = -1; // local temporaries: a descriptor holding the temporary's lock while it is written
    bool m_Local = false;
    bool m_InPlace = false; // an existing device or pipe: written directly, there is nothing to replace
    bool m_Open = false;
};

// Writes `size` bytes as the whole new contents of `path` through an AtomicFileWriter.
bool ReplaceFileContents(const char* path, const void* bytes, uint64_t size);

// The steps of a replacement, in order, as the probe sees them.
enum class ReplaceStep : int32_t {
    kTemporaryCreated, // the temporary exists and is empty
    kDataWritten,      // Commit begins: the data is handed over, not yet flushed
    kTemporarySynced,  // the temporary is complete on the disk; the target is still the old file
    kRenamed,          // the target is the new file; the folder is not yet synced
};
using ReplaceProbe = void (*)(ReplaceStep step);
// For tests that stop a writer at each step: called as each step is reached (none by default).
void SetReplaceProbe(ReplaceProbe probe);
