#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace System {

template <class T>
class ArrayOf;

// An argument of composite formatting: script references as they are, values boxed.
template <class T>
Object* ScriptFormatArgument(T value) {
    if constexpr (std::is_convertible_v<T, Object*>) {
        return value;
    } else {
        return Box<T>::New(value);
    }
}

// Immutable UTF-16 text with its length at byte 16 and the units from byte 20, zero-terminated.
// Null (nullptr) and empty (length 0) are different strings.
class String final : public Object {
    SCRIPT_OBJECT(String, Object)

public:
    static String* New(std::u16string_view units);
    // From UTF-8; malformed sequences become U+FFFD. A null text gives a null string.
    static String* NewUtf8(const char* zeroTerminated);
    static String* NewUtf8(std::string_view utf8);
    static String* Empty() { return New(std::u16string_view()); }

    int32_t GetLength() const { return m_Length; }
    const char16_t* GetChars() const {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    std::u16string_view View() const { return {GetChars(), static_cast<size_t>(m_Length)}; }
    std::string ToUtf8() const;
    // UTF-8 of `string`; the empty text for null.
    static std::string ToUtf8(const String* string) { return string ? string->ToUtf8() : std::string(); }
    static bool IsNullOrEmpty(const String* string) { return string == nullptr || string->m_Length == 0; }
    static bool Equals(const String* a, const String* b);

    // Composite formatting: each "{index[,alignment][:format]}" item becomes the text of that argument
    // in the invariant culture, padded to the alignment (left-aligned when negative); "{{" and "}}" stand
    // for braces and a null argument for the empty text. Raises ArgumentNullException for a null format
    // and FormatException for a malformed item or an index beyond the arguments.
    static String* Format(String* format, ArrayOf<Object*>* args);
    template <class... A>
    static String* Format(String* format, A... args) {
        Object* boxed[] = {ScriptFormatArgument(args)..., nullptr};
        return FormatArguments(format, boxed, sizeof...(A));
    }
    static String* FormatArguments(String* format, Object* const* args, size_t count);

    String* ToString() override { return this; }
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

    static constexpr size_t kCharsOffset = 20;

    static void operator delete(void*) {}

private:
    explicit String(int32_t length) : m_Length(length) {}
    char16_t* MutableChars() { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(this) + kCharsOffset); }

    int32_t m_Length;
};

// The composite formatting of `format` (see String::Format), appended to `out`.
void ScriptAppendFormat(std::u16string& out, std::u16string_view format, Object* const* args, size_t count);

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD.
std::u16string ScriptUtf8ToUtf16(std::string_view utf8);
std::string ScriptUtf16ToUtf8(std::u16string_view utf16);

} // namespace System
