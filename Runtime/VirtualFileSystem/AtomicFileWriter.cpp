#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"

#include "Platform/Shell/ReplaceFileNames.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<ReplaceProbe> g_Probe{nullptr};

void Probe(ReplaceStep step) {
    if (ReplaceProbe probe = g_Probe.load(std::memory_order_acquire)) {
        probe(step);
    }
}

using ReplaceFileNames::IsTemporaryOf;
using ReplaceFileNames::kCreateAttempts;
using ReplaceFileNames::kMaxStem;

// The folder part of `path` ("" when it has none) and the stem temporaries of its file are named from.
void SplitTarget(std::string_view path, std::string_view& folder, std::string_view& stem) {
    size_t slash = path.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    stem = slash == std::string_view::npos ? path : path.substr(slash + 1);
    stem = stem.substr(0, kMaxStem);
}

EngineString TemporaryName(std::string_view folder, std::string_view stem) {
    char suffix[ReplaceFileNames::kSuffixLength + 1];
    ReplaceFileNames::NewSuffix(suffix);
    EngineString name(folder);
    name += stem;
    name += std::string_view(suffix, ReplaceFileNames::kSuffixLength);
    return name;
}

bool SameFile(int descriptor, const char* path) {
    struct stat opened {
    }, named{};
    return fstat(descriptor, &opened) == 0 && lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A writer holds its temporary locked until the rename, and a killed one holds nothing, so a temporary
// whose lock can be taken is a leftover.
void RemoveLeftovers(std::string_view folder, std::string_view stem) {
    EngineString where = folder.empty() ? EngineString(".") : EngineString(folder);
    DIR* directory = opendir(where.c_str());
    if (directory == nullptr) {
        return;
    }
    while (dirent* item = readdir(directory)) {
        if (!IsTemporaryOf(item->d_name, stem)) {
            continue;
        }
        EngineString path(folder);
        path += item->d_name;
        int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) {
            continue;
        }
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && SameFile(descriptor, path.c_str())) {
            unlink(path.c_str());
        }
        close(descriptor);
    }
    closedir(directory);
}

void SyncFolder(std::string_view folder) {
    EngineString where = folder.empty() ? EngineString(".") : EngineString(folder);
    int descriptor = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        // Some file systems cannot sync a folder; the rename has happened whatever this answers.
        fsync(descriptor);
        close(descriptor);
    }
}

} // namespace

void SetReplaceProbe(ReplaceProbe probe) {
    g_Probe.store(probe, std::memory_order_release);
}

bool AtomicFileWriter::Open(const char* target) {
    Abandon();
    FileSystem* root = GetFileSystem();
    if (root == nullptr || target == nullptr || *target == '\0') {
        return false;
    }
    // As an entry stores it: backslashes as "/", and a path too long for an entry refused.
    FileEntry entry(target);
    if (entry.handler == nullptr) {
        return false;
    }
    m_Target = entry.GetPath();
    m_Local = root->IsLocalPath(target);
    m_Open = m_Local ? OpenLocal() : OpenThroughHandler();
    if (!m_Open) {
        m_Temporary.clear();
        return false;
    }
    Probe(ReplaceStep::kTemporaryCreated);
    return true;
}

bool AtomicFileWriter::OpenLocal() {
    struct stat info {};
    if (lstat(m_Target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(m_Target.c_str(), resolved) != nullptr) {
            m_Target = resolved;
        }
    }
    bool exists = stat(m_Target.c_str(), &info) == 0;
    // The refusals an in-place write would give.
    if (exists && (S_ISDIR(info.st_mode) || access(m_Target.c_str(), W_OK) != 0)) {
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe has no contents to keep, and renaming over it would put a file in its place.
        m_InPlace = true;
        return m_File.Open(m_Target.c_str(), kFileWrite);
    }
    std::string_view folder, stem;
    SplitTarget(m_Target.view(), folder, stem);
    RemoveLeftovers(folder, stem);
    for (int attempt = 0; attempt < kCreateAttempts && m_Lock < 0; ++attempt) {
        m_Temporary = TemporaryName(folder, stem);
        int descriptor = open(m_Temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        // Another writer's clean-up may have taken the new file before the lock: then start again.
        if (flock(descriptor, LOCK_EX) == 0 && SameFile(descriptor, m_Temporary.c_str())) {
            m_Lock = descriptor;
        } else {
            close(descriptor);
        }
    }
    if (m_Lock < 0) {
        return false;
    }
    if (exists) {
        fchmod(m_Lock, info.st_mode & 07777);
    }
    if (!m_File.Open(m_Temporary.c_str(), kFileReadWrite)) {
        unlink(m_Temporary.c_str());
        close(m_Lock);
        m_Lock = -1;
        return false;
    }
    return true;
}

bool AtomicFileWriter::OpenThroughHandler() {
    std::string_view folder, stem;
    SplitTarget(m_Target.view(), folder, stem);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        m_Temporary = TemporaryName(folder, stem);
        FileEntry temporary(m_Temporary.c_str());
        if (temporary.handler == nullptr) {
            return false;
        }
        if (temporary.Exists()) {
            continue;
        }
        return m_File.Open(temporary, kFileReadWrite);
    }
    return false;
}

bool AtomicFileWriter::Commit() {
    if (!m_Open) {
        return false;
    }
    Probe(ReplaceStep::kDataWritten);
    // The close hands the buffered bytes to the system; its failure is a failed write.
    bool ok = m_File.Close();
    if (m_InPlace) {
        m_Open = m_InPlace = false;
        return ok;
    }
    if (ok && m_Local) {
        ok = fsync(m_Lock) == 0;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    Probe(ReplaceStep::kTemporarySynced);
    if (m_Local) {
        ok = std::rename(m_Temporary.c_str(), m_Target.c_str()) == 0;
    } else {
        FileEntry from(m_Temporary.c_str());
        FileEntry to(m_Target.c_str());
        ok = from.handler != nullptr && from.handler == to.handler && from.handler->Move(from, to);
    }
    if (!ok) {
        Abandon();
        return false;
    }
    Probe(ReplaceStep::kRenamed);
    if (m_Local) {
        std::string_view folder, stem;
        SplitTarget(m_Target.view(), folder, stem);
        SyncFolder(folder);
        close(m_Lock);
        m_Lock = -1;
    }
    m_Open = false;
    m_Temporary.clear();
    return true;
}

void AtomicFileWriter::Abandon() {
    if (!m_Open) {
        return;
    }
    m_File.Close();
    if (m_InPlace) {
        m_InPlace = false;
    } else if (m_Local) {
        // Removed while still locked, so no other writer's clean-up can be deleting a file of that name.
        unlink(m_Temporary.c_str());
        close(m_Lock);
        m_Lock = -1;
    } else if (FileSystem* root = GetFileSystem()) {
        root->DeletePath(m_Temporary.c_str(), false);
    }
    m_Open = false;
    m_Temporary.clear();
}

bool ReplaceFileContents(const char* path, const void* bytes, uint64_t size) {
    AtomicFileWriter writer;
    if (!writer.Open(path)) {
        return false;
    }
    uint64_t written = 0;
    if (size != 0 && (!writer.GetFile().Write(size, bytes, &written) || written != size)) {
        writer.Abandon();
        return false;
    }
    return writer.Commit();
}
