#include "Platform/ScriptRuntime/System/IO/ReplaceFile.h"

#include "Platform/ScriptRuntime/System/IO/IOException.h"
#include "Platform/Shell/ReplaceFileNames.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO {

namespace {

using ReplaceFileNames::IsTemporaryOf;
using ReplaceFileNames::kCreateAttempts;
using ReplaceFileNames::kMaxStem;

bool SameFile(int descriptor, const char* path) {
    struct stat opened {
    }, named{};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A writer holds its temporary locked until the rename, and a killed one holds nothing, so a temporary
// whose lock can be taken is a leftover.
void RemoveLeftovers(const std::string& folder, std::string_view stem) {
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (dirent* item = ::readdir(directory)) {
        if (!IsTemporaryOf(item->d_name, stem)) {
            continue;
        }
        std::string path = folder + item->d_name;
        int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) {
            continue;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && SameFile(descriptor, path.c_str())) {
            ::unlink(path.c_str());
        }
        ::close(descriptor);
    }
    ::closedir(directory);
}

void WriteParts(int descriptor, std::initializer_list<std::string_view> parts, const std::string& name) {
    for (std::string_view part : parts) {
        while (!part.empty()) {
            ssize_t n = ::write(descriptor, part.data(), part.size());
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ScriptRaiseFileError(errno, name);
            }
            part.remove_prefix(static_cast<size_t>(n));
        }
    }
}

// Removes the temporary unless it was renamed into place; raising on the way out of a failure runs it.
struct Temporary {
    std::string path;
    int descriptor = -1;
    ~Temporary() {
        if (descriptor >= 0) {
            if (!path.empty()) {
                ::unlink(path.c_str());
            }
            ::close(descriptor);
        }
    }
};

// Rename that fails with EEXIST instead of replacing; link-and-unlink where the file system cannot.
int RenameWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::link(from, to) != 0) {
        return errno;
    }
    ::unlink(from);
    return 0;
}

} // namespace

void ScriptReplaceFile(const std::string& path, std::initializer_list<std::string_view> parts, bool overwrite) {
    std::string target = path;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved) != nullptr) {
            target = resolved;
        }
    }
    bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (!overwrite) {
            ScriptRaiseFileError(EEXIST, path);
        }
        if (S_ISDIR(info.st_mode)) {
            ScriptRaiseFileError(EISDIR, path);
        }
        if (::access(target.c_str(), W_OK) != 0) {
            ScriptRaiseFileError(errno, path);
        }
        if (!S_ISREG(info.st_mode)) {
            // A device or a pipe has no contents to keep, and renaming over it would put a file in its place.
            Temporary device;
            device.descriptor = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (device.descriptor < 0) {
                ScriptRaiseFileError(errno, path);
            }
            WriteParts(device.descriptor, parts, path);
            return;
        }
    }
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string_view stem = std::string_view(target).substr(folder.size()).substr(0, kMaxStem);
    RemoveLeftovers(folder, stem);

    Temporary temporary;
    for (int attempt = 0; attempt < kCreateAttempts && temporary.descriptor < 0; ++attempt) {
        char suffix[ReplaceFileNames::kSuffixLength + 1];
        ReplaceFileNames::NewSuffix(suffix);
        temporary.path = folder + std::string(stem) + suffix;
        int descriptor = ::open(temporary.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            // Beside the file, a missing entry can only be a missing folder.
            ScriptRaiseFileError(errno == ENOENT ? ENOTDIR : errno, path);
        }
        // Another writer's clean-up may have taken the new file before the lock: then start again.
        if (::flock(descriptor, LOCK_EX) == 0 && SameFile(descriptor, temporary.path.c_str())) {
            temporary.descriptor = descriptor;
        } else {
            ::close(descriptor);
        }
    }
    if (temporary.descriptor < 0) {
        ScriptRaiseFileError(EEXIST, temporary.path);
    }
    if (exists) {
        ::fchmod(temporary.descriptor, info.st_mode & 07777);
    }
    WriteParts(temporary.descriptor, parts, path);
    if (::fsync(temporary.descriptor) != 0) {
        ScriptRaiseFileError(errno, path);
    }
    int error = 0;
    if (overwrite) {
        error = std::rename(temporary.path.c_str(), target.c_str()) == 0 ? 0 : errno;
    } else {
        error = RenameWithoutReplacing(temporary.path.c_str(), target.c_str());
    }
    if (error != 0) {
        ScriptRaiseFileError(error, path);
    }
    temporary.path.clear(); // in place now: nothing to remove
    int folderDescriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        // Some file systems cannot sync a folder; the rename has happened whatever this answers.
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
}

} // namespace System::IO
