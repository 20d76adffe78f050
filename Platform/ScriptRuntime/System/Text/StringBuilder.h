#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>
#include <string_view>

namespace System::Text {

// Mutable UTF-16 text; the units live in a character array on the collector's heap that doubles when full.
class StringBuilder final : public Object {
    SCRIPT_OBJECT(StringBuilder, Object)

public:
    StringBuilder() : StringBuilder(16) {}
    // Raises ArgumentOutOfRangeException for a negative capacity.
    explicit StringBuilder(int32_t capacity);
    explicit StringBuilder(String* value);

    int32_t get_Length() const { return m_Length; }
    // Cuts the text, or pads it with zero characters.
    void set_Length(int32_t length);
    int32_t get_Capacity() const { return static_cast<int32_t>(Array::GetLength(m_Chars)); }
    // Raise IndexOutOfRangeException outside the text.
    char16_t get_Chars(int32_t index);
    void set_Chars(int32_t index, char16_t value);

    StringBuilder* Append(String* value);
    StringBuilder* Append(char16_t value);
    StringBuilder* Append(char16_t value, int32_t repeatCount);
    StringBuilder* Append(bool value);
    StringBuilder* Append(int32_t value);
    StringBuilder* Append(int64_t value);
    StringBuilder* Append(float value);
    StringBuilder* Append(double value);
    // The object's ToString; nothing for null.
    StringBuilder* Append(Object* value);
    StringBuilder* AppendLine();
    StringBuilder* AppendLine(String* value);
    StringBuilder* AppendFormat(String* format, ArrayOf<Object*>* args);
    template <class... A>
    StringBuilder* AppendFormat(String* format, A... args) {
        Object* boxed[] = {ScriptFormatArgument(args)..., nullptr};
        return AppendFormatArguments(format, boxed, sizeof...(A));
    }
    StringBuilder* AppendFormatArguments(String* format, Object* const* args, size_t count);
    // Raise ArgumentOutOfRangeException outside the text.
    StringBuilder* Insert(int32_t index, String* value);
    StringBuilder* Remove(int32_t startIndex, int32_t length);
    // Every occurrence of `oldValue` (not empty) becomes `newValue` (null for nothing).
    StringBuilder* Replace(String* oldValue, String* newValue);
    StringBuilder* Replace(char16_t oldChar, char16_t newChar);
    StringBuilder* Clear();

    String* ToString() override;
    String* ToString(int32_t startIndex, int32_t length);

    std::u16string_view View() const;

private:
    StringBuilder* AppendUnits(std::u16string_view units);
    void Reserve(int64_t length);

    ArrayOf<char16_t>* m_Chars = nullptr;
    int32_t m_Length = 0;
};

} // namespace System::Text
