#pragma once

#include <cstdint>

// Shader properties are addressed by this 32-bit identifier instead of their names. The two top bits
// give the kind: 0 ordinary property (numbered from 0), 0x40000000 built-in vector, 0x80000000 built-in
// matrix, 0xC0000000 built-in texture; -1 means not resolved yet.
enum PropertyKind : uint32_t {
    kPropertyKindOrdinary = 0x00000000u,
    kPropertyKindBuiltinVector = 0x40000000u,
    kPropertyKindBuiltinMatrix = 0x80000000u,
    kPropertyKindBuiltinTexture = 0xC0000000u,
    kPropertyKindMask = 0xC0000000u,
    kPropertyIndexMask = 0x3FFFFFFFu,
};

struct FastPropertyName {
    int32_t index = -1;

    FastPropertyName() = default;
    constexpr explicit FastPropertyName(int32_t value) : index(value) {}
    // Resolves at once when the name table exists, else once it is made.
    explicit FastPropertyName(const char* name) { Init(name); }

    void Init(const char* name);
    const char* GetName() const;
    bool IsValid() const { return index != -1; }
    uint32_t Kind() const { return static_cast<uint32_t>(index) & kPropertyKindMask; }
    bool IsBuiltin() const { return index != -1 && Kind() != kPropertyKindOrdinary; }
    bool IsBuiltinVector() const { return index != -1 && Kind() == kPropertyKindBuiltinVector; }
    bool IsBuiltinMatrix() const { return index != -1 && Kind() == kPropertyKindBuiltinMatrix; }
    bool IsBuiltinTexture() const { return index != -1 && Kind() == kPropertyKindBuiltinTexture; }
    int32_t BuiltinIndex() const { return static_cast<int32_t>(static_cast<uint32_t>(index) & kPropertyIndexMask); }

    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
    friend bool operator!=(FastPropertyName a, FastPropertyName b) { return a.index != b.index; }
    friend bool operator<(FastPropertyName a, FastPropertyName b) { return a.index < b.index; }
};
static_assert(sizeof(FastPropertyName) == 4);
