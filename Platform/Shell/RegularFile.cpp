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
                 : errno == ELOOP                   ? RegularFileOpen::kLinkLoop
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
