#pragma once

#include <cstdint>

// A UTF-16 text that either owns its code units (label "UTF16String") or borrows them from another
// object, which must outlive it.
class UTF16String {
public:
    UTF16String() = default;
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Points at someone else's code units (a script string's characters); nothing is copied or freed.
    void BorrowFrom(const uint16_t* characters, int32_t length);

    const uint16_t* GetText() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool OwnsData() const { return m_OwnsData; }

private:
    void FreeOwned();
    void CopyFrom(const uint16_t* characters, int32_t length);

    uint16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    bool m_OwnsData = false;
};
