#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/RegularFile.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/PathHelpers.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

FILE* Stream(FileEntry& entry) {
    return static_cast<FILE*>(entry.openData);
}

// Reports how much moved and turns a stream error into the entry's error; the error flag is
// cleared so the next call on the stream starts clean.
bool FinishTransfer(FileEntry& entry, FILE* stream, size_t moved, uint64_t* count) {
    if (count != nullptr) {
        *count = moved;
    }
    if (std::ferror(stream)) {
        entry.error = FileErrorFromErrno(errno);
        std::clearerr(stream);
        return false;
    }
    entry.error = kFileErrorNone;
    return true;
}

// The no-backup marker; file systems without user extended attributes make it a no-op.
const char kNoBackupAttribute[] = "user.com.apple.MobileBackup";

bool SetNoBackupAttribute(const char* path, bool on) {
    if (on) {
        unsigned char one = 1;
        if (setxattr(path, kNoBackupAttribute, &one, 1, 0) == 0) {
            return true;
        }
    } else if (removexattr(path, kNoBackupAttribute) == 0 || errno == ENODATA) {
        return true;
    }
    return errno == ENOTSUP && access(path, F_OK) == 0;
}

} // namespace

int32_t FileErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return kFileErrorNone;
        case EPERM:
        case EACCES:
            return kFileErrorAccessDenied;
        case ENOENT:
            return kFileErrorNotFound;
        case EXDEV:
            return kFileErrorDifferentVolume;
        default:
            return kFileErrorFailed;
    }
}

bool LocalFileSystemPosix::Open(FileEntry& entry, int mode) {
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    if (mode < 0 || mode > 3) {
        return false;
    }
    errno = 0;
    // Files here may be ones the program did not write (the data folder, caches, downloads): only a
    // regular file is opened, since a FIFO or device of that name would block the open or a read for ever
    // and a directory fails only at its first read.
    FILE* stream = nullptr;
    if (mode == kFileRead) {
        RegularFileOpen opened = RegularFileOpen::kMissing;
        stream = OpenRegularFileStream(entry.GetPath(), &opened);
        if (stream == nullptr) {
            entry.openData = nullptr;
            entry.error = opened == RegularFileOpen::kMissing      ? kFileErrorNotFound
                          : opened == RegularFileOpen::kUnreadable ? FileErrorFromErrno(errno)
                                                                   : kFileErrorFailed;
            return false;
        }
    } else {
        const RegularFileOpen existing = CheckRegularFile(entry.GetPath());
        if (existing == RegularFileOpen::kNotRegular || existing == RegularFileOpen::kLinkLoop) {
            entry.openData = nullptr;
            entry.error = kFileErrorFailed;
            return false;
        }
        stream = std::fopen(entry.GetPath(), kModes[mode]);
    }
    if (stream == nullptr && mode == kFileReadWrite) {
        stream = std::fopen(entry.GetPath(), "w+b");
    }
    if (stream != nullptr && mode == kFileAppend) {
        std::fseek(stream, 0, SEEK_END);
    }
    entry.openData = stream;
    entry.handler = this;
    entry.accessor = this;
    entry.error = stream != nullptr ? kFileErrorNone : FileErrorFromErrno(errno);
    return stream != nullptr;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* bytesRead) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return false;
    }
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0) {
        // Reading from wherever the stream happens to be would deliver the wrong bytes.
        entry.error = FileErrorFromErrno(errno);
        if (bytesRead != nullptr) {
            *bytesRead = 0;
        }
        return false;
    }
    return FinishTransfer(entry, stream, std::fread(buffer, 1, size, stream), bytesRead);
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return false;
    }
    size_t got = std::fread(buffer, 1, size, stream);
    return FinishTransfer(entry, stream, got, bytesRead) && got > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                   uint64_t* bytesWritten) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return false;
    }
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0) {
        entry.error = FileErrorFromErrno(errno);
        return false;
    }
    return Write(entry, size, buffer, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return false;
    }
    return FinishTransfer(entry, stream, std::fwrite(buffer, 1, size, stream), bytesWritten);
}

bool LocalFileSystemPosix::Close(FileEntry& entry) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return true;
    }
    entry.error = kFileErrorNone;
    entry.openData = nullptr;
    if (std::fclose(stream) != 0) {
        entry.error = FileErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, int origin) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return false;
    }
    int whence = origin == kSeekCurrent ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::GetPosition(FileEntry& entry) {
    FILE* stream = Stream(entry);
    if (stream == nullptr) {
        return 0;
    }
    off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t size) {
    if (FILE* stream = Stream(entry)) {
        std::fflush(stream); // buffered bytes beyond the new length would come back on the next flush
    }
    return truncate(entry.GetPath(), static_cast<off_t>(size)) == 0;
}

uint64_t LocalFileSystemPosix::GetLength(FileEntry& entry) {
    if (FILE* stream = Stream(entry)) {
        std::fflush(stream);
    }
    struct stat info;
    return stat(entry.GetPath(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

std::string LocalFileSystemPosix::GetHomeFolder() {
    Mutex::AutoLock lock(m_HomeLock);
    if (m_HomeFolder.empty()) {
        if (const char* home = std::getenv("HOME")) {
            m_HomeFolder = home;
        } else if (const passwd* user = getpwuid(getuid())) {
            m_HomeFolder = user->pw_dir != nullptr ? user->pw_dir : "";
        }
    }
    return m_HomeFolder;
}

std::string LocalFileSystemPosix::ToAbsolutePath(const char* path) {
    if (path == nullptr) {
        return {};
    }
    if (IsAbsolutePath(path)) {
        return path;
    }
    if (path[0] == '~') {
        return GetHomeFolder() + (path + 1);
    }
    return AppendPathName(GetFileSystemCurrentDirectory(), path);
}

void LocalFileSystemPosix::AttachEntry(FileEntry& entry) {
    entry.handler = this;
    entry.accessor = this;
}

bool LocalFileSystemPosix::GetParentPath(const char* path, std::string& parent) {
    std::string copy = path != nullptr ? path : "";
    ConvertBackslashes(copy);
    while (!copy.empty() && copy.back() == '/') {
        copy.pop_back();
    }
    size_t slash = copy.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    parent = copy.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetFileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        slash = std::strrchr(path, '\\');
    }
    return slash != nullptr ? slash + 1 : path;
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry) {
    struct stat info;
    return stat(entry.GetPath(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry) {
    struct stat info;
    return lstat(entry.GetPath(), &info) == 0 && S_ISLNK(info.st_mode);
}

FileTime LocalFileSystemPosix::GetModificationTime(FileEntry& entry) {
    struct stat info;
    return stat(entry.GetPath(), &info) == 0 ? FileTime(static_cast<uint64_t>(info.st_mtime)) : FileTime();
}

bool LocalFileSystemPosix::IsInUse(FileEntry& entry) {
    std::string path = entry.GetPath();
    if (PathIsDirectory(path)) {
        std::set<std::string> children;
        ListDirectory(path, 0, children);
        for (const std::string& child : children) {
            if (PathIsInUse(child)) {
                return true;
            }
        }
        return false;
    }
    if (!PathIsFile(path)) {
        return false;
    }
    FileEntry probe(entry);
    if (!Open(probe, kFileRead)) {
        return true;
    }
    int descriptor = fileno(Stream(probe));
    bool refused = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    flock(descriptor, LOCK_UN | LOCK_NB);
    Close(probe);
    return refused;
}

bool LocalFileSystemPosix::CreateEmptyFile(FileEntry& entry) {
    FILE* stream = std::fopen(entry.GetPath(), "w");
    if (stream == nullptr) {
        return false;
    }
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateDirectory(FileEntry& entry) {
    return mkdir(entry.GetPath(), 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive) {
    if (IsDirectory(entry)) {
        bool link = IsSymLink(entry);
        if (!link) {
            if (recursive) {
                FileEntryInfoList list;
                Enumerate(entry, list, false, 0);
                for (const FileEntryInfo& info : list) {
                    FileEntry child(info.path);
                    child.Delete(true);
                }
            }
            return rmdir(entry.GetPath()) == 0;
        }
    }
    return unlink(entry.GetPath()) == 0;
}

bool LocalFileSystemPosix::ResolveLink(FileEntry& entry, FileEntry& target) {
    if (IsSymLink(entry)) {
        char buffer[1024];
        ssize_t length = readlink(entry.GetPath(), buffer, sizeof buffer);
        if (length < 0 || length >= static_cast<ssize_t>(sizeof buffer)) {
            return false;
        }
        buffer[length] = '\0';
        target.SetPath(buffer);
    } else {
        target.SetPath(entry.GetPath());
    }
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, int operation) {
    if (operation == kFileLockUnlock) {
        FILE* stream = Stream(entry);
        if (stream != nullptr && flock(fileno(stream), LOCK_UN | LOCK_NB) == 0) {
            return Close(entry);
        }
        return false;
    }
    if (Stream(entry) == nullptr && !Open(entry, kFileReadWrite)) {
        return false;
    }
    if (flock(fileno(Stream(entry)), operation | LOCK_NB) == 0) {
        return true;
    }
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::CopyFile(FileEntry& source, FileEntry& destination) {
    FileAccessor in;
    // The copy replaces the destination only once it is whole.
    AtomicFileWriter out;
    if (!in.Open(source.GetPath(), kFileRead) || !out.Open(destination.GetPath())) {
        return false;
    }
    uint64_t length = in.GetLength();
    std::vector<uint8_t> buffer(std::min<uint64_t>(length, 65536));
    uint64_t total = 0;
    while (total < length) {
        uint64_t got = 0;
        // A read that gives nothing (the file shrank) ends the copy as a failure instead of spinning.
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

bool LocalFileSystemPosix::Move(FileEntry& source, FileEntry& destination) {
    std::string from = ToAbsolutePath(source.GetPath());
    std::string to = ToAbsolutePath(destination.GetPath());
    errno = 0;
    bool ok = std::rename(from.c_str(), to.c_str()) == 0;
    source.error = FileErrorFromErrno(ok ? 0 : errno);
    return ok;
}

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) {
    return EnumerateInto(entry.GetPath(), list, recursive, filter);
}

bool LocalFileSystemPosix::EnumerateInto(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter) {
    DIR* directory = opendir(path);
    if (directory == nullptr) {
        return false;
    }
    std::string base = path;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    while (dirent* item = readdir(directory)) {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        FileEntryInfo info;
        std::string full = base + name;
        std::strncpy(info.path, full.c_str(), kMaxFilePath);
        struct stat status;
        if (stat(info.path, &status) == 0) {
            info.isDirectory = S_ISDIR(status.st_mode);
            info.modificationTime = FileTime(static_cast<uint64_t>(status.st_mtime));
        }
        info.isHidden = name[0] == '.';
        if (IsFilteredOut(filter, name, info.isDirectory, info.isHidden)) {
            continue;
        }
        list.push_back(info);
        if (recursive && info.isDirectory && !EnumerateInto(info.path, list, recursive, filter)) {
            closedir(directory);
            return false;
        }
    }
    closedir(directory);
    return true;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry) {
    return access(entry.GetPath(), F_OK) == 0;
}

std::string LocalFileSystemPosix::GetApplicationPath() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    buffer[length] = '\0';
    return buffer;
}

std::string LocalFileSystemPosix::GetApplicationContentsPath() {
    return DeleteLastPathNameComponent(GetApplicationPath());
}

std::string LocalFileSystemPosix::GetManagedFolder() {
    return AppendPathName(GetDataFolder(), "Managed");
}

std::string LocalFileSystemPosix::GetDataFolder() {
    return AppendPathName(GetApplicationContentsPath(), "Data");
}

std::string LocalFileSystemPosix::GetCachesFolder() {
    std::string user = GetUserDataFolder();
    if (user.empty()) {
        return {};
    }
    std::string caches = AppendPathName(user, "Caches");
    MakeDirectory(caches);
    return caches;
}

std::string LocalFileSystemPosix::GetUserConfigFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    std::string folder = AppendPathName(home, ".config/direv3d");
    if (!PathIsDirectory(folder)) {
        LogToConsoleF("Creating user config folder: %s\n", folder.c_str());
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetAvailableSpace(const char* path, uint64_t& bytes) {
    struct statvfs info;
    if (statvfs(path, &info) != 0) {
        LogToConsoleF("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    bytes = static_cast<uint64_t>(info.f_frsize) * info.f_bavail;
    return true;
}

bool LocalFileSystemiPhone::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) {
    if ((mask & 9) == 0) {
        return true;
    }
    if ((mask & 8) || (value & 9)) {
        return SetNoBackupAttribute(entry.GetPath(), (value & 9) != 0);
    }
    return true;
}

std::string LocalFileSystemiPhone::GetApplicationPath() {
    return GetApplicationContentsFolder();
}

std::string LocalFileSystemiPhone::GetCachesFolder() {
    return ::GetCachesFolder();
}
