#include "Runtime/Utilities/CopyBuffer.h"

namespace {
std::string& CopyBufferText() {
    static std::string text;
    return text;
}
} // namespace

std::string GetCopyBuffer() {
    return CopyBufferText();
}

void SetCopyBuffer(std::string_view text) {
    CopyBufferText().assign(text);
}
