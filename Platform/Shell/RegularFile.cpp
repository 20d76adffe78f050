#include "Platform/Shell/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const char* path, RegularFileOpen* result) {
    RegularFileOpen ignored;
    RegularFileOpen& answer = result != nullptr ? *result : ignored;
    if (path == nullptr || *path == '\0') {
        answer = RegularFileOpen::kMissing;
        return -1;
    }
    // Non-blocking for the open itself: a FIFO without a writer opens at once instead of waiting.
    int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        answer = errno == ENOENT || errno == ENOTDIR ? RegularFileOpen::kMissing
                 : errno == ELOOP                    ? RegularFileOpen::kLinkLoop
                                                     : RegularFileOpen::kUnreadable;
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        answer = RegularFileOpen::kNotRegular;
        return -1;
    }
    int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    answer = RegularFileOpen::kOpened;
    return descriptor;
}

std::FILE* OpenRegularFileStream(const char* path, RegularFileOpen* result) {
    int descriptor = OpenRegularFile(path, result);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = ::fdopen(descriptor, "rb");
    if (stream == nullptr) {
        ::close(descriptor);
        if (result != nullptr) {
            *result = RegularFileOpen::kUnreadable;
        }
    }
    return stream;
}

RegularFileOpen CheckRegularFile(const char* path) {
    RegularFileOpen result;
    int descriptor = OpenRegularFile(path, &result);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return result;
}

RegularFileOpen ReadRegularFile(const char* path, std::string& bytes) {
    bytes.clear();
    RegularFileOpen result;
    int descriptor = OpenRegularFile(path, &result);
    if (descriptor < 0) {
        return result;
    }
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            result = RegularFileOpen::kUnreadable;
            break;
        }
        bytes.append(buffer, size_t(got));
    }
    ::close(descriptor);
    return result;
}
