#pragma once

#include "Runtime/Memory/MemoryLabel.h"

#include <cstdint>

// A reference-counted string. Texts of the common-string table are shared by pointer without a
// count; others live after a 32-bit header in their own block: low 16 bits the count, high 16 bits
// the label the block came from. Copies and releases may happen on any thread.
class SharedString {
public:
    SharedString();
    SharedString(const char* text, MemoryLabel label) { Assign(text, label); }
    SharedString(const SharedString& other) { CopyAssign(other); }
    SharedString& operator=(const SharedString& other) {
        if (this != &other) {
            CopyAssign(other);
        }
        return *this;
    }
    ~SharedString() { Release(); }

    void Assign(const char* text, MemoryLabel label);
    void CopyAssign(const SharedString& other);
    // Releases and points at the common empty string.
    void Reset();

    // Never null, except after destruction.
    const char* c_str() const { return m_Text; }
    bool IsCommon() const;
    // References to the block; 0 for common texts.
    uint32_t GetRefCount() const;

private:
    void Release();

    const char* m_Text = nullptr;
};
