#include "Runtime/Utilities/UTF16String.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/UnicodeConversion.h"

#include <cstring>

UTF16String::UTF16String(const char* utf8) {
    size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0) {
        return;
    }
    m_Text = static_cast<uint16_t*>(ENGINE_MALLOC_ALIGNED(kMemUTF16String, bytes * 2, 16));
    // Illegal text leaves the string empty (but owning its block): a damaged label shows as blank.
    size_t length = 0;
    if (!Utf8ToUtf16(utf8, bytes, m_Text, &length)) {
        length = 0;
    }
    m_Length = static_cast<int32_t>(length);
    m_OwnsData = true;
}

UTF16String::UTF16String(const UTF16String& other) {
    CopyFrom(other.m_Text, other.m_Length);
}

UTF16String& UTF16String::operator=(const UTF16String& other) {
    if (this != &other) {
        FreeOwned();
        CopyFrom(other.m_Text, other.m_Length);
    }
    return *this;
}

UTF16String::~UTF16String() {
    FreeOwned();
}

void UTF16String::BorrowFrom(const uint16_t* characters, int32_t length) {
    FreeOwned();
    m_Text = const_cast<uint16_t*>(characters);
    m_Length = length;
    m_OwnsData = false;
}

void UTF16String::FreeOwned() {
    if (m_OwnsData) {
        ENGINE_FREE(kMemUTF16String, m_Text);
    }
    m_Text = nullptr;
    m_Length = 0;
    m_OwnsData = false;
}

void UTF16String::CopyFrom(const uint16_t* characters, int32_t length) {
    if (length <= 0) {
        return;
    }
    m_Text = static_cast<uint16_t*>(ENGINE_MALLOC_ALIGNED(kMemUTF16String, size_t(length) * 2, 16));
    std::memcpy(m_Text, characters, size_t(length) * 2);
    m_Length = length;
    m_OwnsData = true;
}
