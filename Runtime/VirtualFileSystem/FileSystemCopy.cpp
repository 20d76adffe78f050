// Copying and moving across handlers. A move first tries the handler's own rename; otherwise it copies,
// then removes the source, and on every failure puts things back as far as it can, reporting each step
// that could not be undone with the paths involved.
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kCopyBufferSize = 65536;

bool SameBinding(const FileEntry& a, const FileEntry& b) {
    return a.handler == b.handler && a.accessor == b.accessor;
}

bool CopyContents(FileEntry& source, FileEntry& destination) {
    FileAccessor in;
    // The copy replaces the destination only once it is whole.
    AtomicFileWriter out;
    if (!in.Open(source, kFileRead) || !out.Open(destination.GetPath())) {
        return false;
    }
    uint64_t length = in.GetLength();
    std::vector<uint8_t> buffer(std::min(length, kCopyBufferSize));
    uint64_t total = 0;
    while (total < length) {
        uint64_t got = 0;
        // A read that gives nothing before the length is reached (the file shrank) fails the copy
        // instead of spinning.
        if (!in.Read(std::min<uint64_t>(buffer.size(), length - total), buffer.data(), &got) || got == 0) {
            return false;
        }
        uint64_t written = 0;
        if (!out.GetFile().Write(got, buffer.data(), &written) || written != got) {
            return false;
        }
        total += written;
    }
    return out.Commit();
}

void ReportCleanup(FileEntry& source, FileEntry& destination) {
    ReportLogMessageFormatted(kFileLogError,
                              "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                              source.GetPath(), destination.GetPath());
}

void ReportRollback(const char* source, const char* destination, const char* backup) {
    ReportLogMessageFormatted(
        kFileLogRollbackError,
        "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is "
        "located at '%s'",
        source, destination, backup);
}

bool MoveByCopying(FileEntry& source, FileEntry& destination, int mode) {
    if (!CopyFileOrDirectory(source, destination, mode)) {
        if (destination.handler == nullptr || !destination.handler->Delete(destination, true)) {
            ReportCleanup(source, destination);
        }
        return false;
    }
    if (source.handler != nullptr && source.handler->IsDirectory(source)) {
        FileEntry temporary(AppendPathNameExtension(source.GetPath(), "tmp").c_str());
        FileEntry* doomed = &temporary;
        if (!SameBinding(temporary, source)) {
            source.error = kFileErrorDifferentVolume;
            doomed = &source;
        } else if (!source.handler->Move(source, temporary)) {
            if (source.error == kFileErrorDifferentVolume || source.error == kFileErrorNotSupported) {
                source.error = kFileErrorDifferentVolume;
                doomed = &source;
            } else {
                if (!destination.handler->Delete(destination, true)) {
                    ReportCleanup(source, destination);
                }
                return false;
            }
        }
        if (doomed->handler->Delete(*doomed, true)) {
            return true;
        }
        source.error = doomed->error;
        if (!CopyFileOrDirectory(destination, source, 0)) {
            ReportRollback(source.GetPath(), destination.GetPath(), destination.GetPath());
        }
        return false;
    }
    if (source.handler != nullptr && source.handler->Delete(source, false)) {
        return true;
    }
    if (destination.handler == nullptr || !destination.handler->Delete(destination, false)) {
        ReportCleanup(source, destination);
    }
    return false;
}

} // namespace

bool CopyFileOrDirectory(FileEntry& source, FileEntry& destination, int mode) {
    if (source.handler == nullptr || destination.handler == nullptr) {
        return false;
    }
    bool sourceIsDirectory = source.handler->IsDirectory(source);
    // A file over a file needs no delete first: the copy replaces it whole, so the destination is never
    // missing or half written. A link is still deleted, so that the copy takes its place.
    if ((mode & 1) && (sourceIsDirectory || destination.handler->IsDirectory(destination) ||
                       destination.handler->IsSymLink(destination))) {
        destination.handler->Delete(destination, true);
    }
    if (sourceIsDirectory) {
        destination.handler->CreateDirectory(destination);
        FileEntryInfoList list;
        source.handler->Enumerate(source, list, false, 0);
        for (const FileEntryInfo& info : list) {
            FileEntry childSource(info.path);
            std::string target = std::string(destination.GetPath()) + "/" + childSource.GetFileName();
            FileEntry childDestination(target.c_str());
            if (!CopyFileOrDirectory(childSource, childDestination, 1)) {
                return false;
            }
        }
        return true;
    }
    if (SameBinding(source, destination)) {
        return source.handler->CopyFile(source, destination);
    }
    return CopyContents(source, destination);
}

bool MoveFileOrDirectory(FileEntry& source, FileEntry& destination, int mode) {
    if (source.handler == nullptr || destination.handler == nullptr) {
        return false;
    }
    if (SameBinding(source, destination)) {
        if (source.handler->Move(source, destination)) {
            return true;
        }
        if (source.error != kFileErrorDifferentVolume && source.error != kFileErrorNotSupported) {
            return false;
        }
    } else {
        source.error = kFileErrorDifferentVolume;
    }

    bool haveBackup = false;
    FileEntry backup;
    if ((mode & 3) == 2 && destination.handler->Exists(destination)) {
        backup.SetPath(AppendPathNameExtension(destination.GetPath(), "bak").c_str());
        if (!SameBinding(backup, destination)) {
            destination.error = kFileErrorDifferentVolume;
            return false;
        }
        if (!destination.handler->Move(destination, backup)) {
            return false;
        }
        backup.handler->SetFileFlags(backup, 11, 3);
        haveBackup = true;
    }

    if (MoveByCopying(source, destination, mode)) {
        if (haveBackup && (backup.handler == nullptr || !backup.handler->Delete(backup, true))) {
            ReportLogMessageFormatted(kFileLogError,
                                      "Unable to delete backup after file move operation from '%s' to '%s'.",
                                      source.GetPath(), destination.GetPath());
        }
        return true;
    }
    if (haveBackup) {
        if (!SameBinding(backup, destination)) {
            backup.error = kFileErrorDifferentVolume;
            ReportRollback(source.GetPath(), destination.GetPath(), backup.GetPath());
        } else if (!backup.handler->Move(backup, destination)) {
            ReportRollback(source.GetPath(), destination.GetPath(), backup.GetPath());
        }
    }
    return false;
}
