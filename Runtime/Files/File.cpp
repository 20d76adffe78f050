#include "Runtime/Files/File.h"

#include "Runtime/Logging/LogReporter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool File::Open(const char* path, Mode) {
    Close();
    do {
        m_Descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (m_Descriptor < 0 && errno == EINTR);
    return m_Descriptor >= 0;
}

size_t File::Read(uint64_t position, void* buffer, size_t length) {
    if (m_Descriptor < 0) {
        return 0;
    }
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(m_Descriptor, static_cast<char*>(buffer) + done, length - done, off_t(position + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += size_t(n);
    }
    return done;
}

void File::Close() {
    if (m_Descriptor < 0) {
        return;
    }
    if (::close(m_Descriptor) != 0) {
        char message[256];
        std::snprintf(message, sizeof message, "Failed to close file: %s", std::strerror(errno));
        ReportError(message);
    }
    m_Descriptor = -1;
}
