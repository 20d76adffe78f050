#include "Platform/ScriptRuntime/System/Text/StringBuilder.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Number.h"

#include <cstring>

namespace System::Text {

namespace {

[[noreturn]] void RaiseOutOfRange(const char* parameter) {
    ScriptThrow<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of "
                                             "the collection.",
                                             parameter);
}

} // namespace

StringBuilder::StringBuilder(int32_t capacity) {
    if (capacity < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("'capacity' must be greater than zero.", "capacity");
    }
    m_Chars = ArrayOf<char16_t>::New(capacity);
}

StringBuilder::StringBuilder(String* value) : StringBuilder(16) {
    Append(value);
}

std::u16string_view StringBuilder::View() const {
    return {m_Chars->Data(), static_cast<size_t>(m_Length)};
}

void StringBuilder::Reserve(int64_t length) {
    if (length > 0x3FFFFFFF) {
        ScriptThrow<ArgumentOutOfRangeException>("capacity was less than the current size.", "requiredLength");
    }
    int64_t capacity = static_cast<int64_t>(m_Chars->GetLength());
    if (length <= capacity) {
        return;
    }
    int64_t grown = capacity < 8 ? 16 : capacity * 2;
    ArrayOf<char16_t>* chars = ArrayOf<char16_t>::New(grown < length ? length : grown);
    std::memcpy(chars->Data(), m_Chars->Data(), static_cast<size_t>(m_Length) * sizeof(char16_t));
    m_Chars = chars;
}

void StringBuilder::set_Length(int32_t length) {
    if (length < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Length cannot be less than zero.", "length");
    }
    Reserve(length);
    if (length > m_Length) {
        std::memset(m_Chars->Data() + m_Length, 0, static_cast<size_t>(length - m_Length) * sizeof(char16_t));
    }
    m_Length = length;
}

char16_t StringBuilder::get_Chars(int32_t index) {
    if (index < 0 || index >= m_Length) {
        ScriptThrow<IndexOutOfRangeException>("Index was outside the bounds of the array.");
    }
    return m_Chars->Data()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t value) {
    if (index < 0 || index >= m_Length) {
        RaiseOutOfRange("index");
    }
    m_Chars->Data()[index] = value;
}

StringBuilder* StringBuilder::AppendUnits(std::u16string_view units) {
    Reserve(static_cast<int64_t>(m_Length) + static_cast<int64_t>(units.size()));
    std::memcpy(m_Chars->Data() + m_Length, units.data(), units.size() * sizeof(char16_t));
    m_Length += static_cast<int32_t>(units.size());
    return this;
}

StringBuilder* StringBuilder::Append(String* value) {
    return value ? AppendUnits(value->View()) : this;
}

StringBuilder* StringBuilder::Append(char16_t value) {
    return AppendUnits(std::u16string_view(&value, 1));
}

StringBuilder* StringBuilder::Append(char16_t value, int32_t repeatCount) {
    if (repeatCount < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Count cannot be less than zero.", "repeatCount");
    }
    return AppendUnits(std::u16string(static_cast<size_t>(repeatCount), value));
}

StringBuilder* StringBuilder::Append(bool value) {
    return AppendUnits(value ? u"True" : u"False");
}

StringBuilder* StringBuilder::Append(int32_t value) {
    return AppendUnits(ScriptFormatSigned(value, 4, {}));
}

StringBuilder* StringBuilder::Append(int64_t value) {
    return AppendUnits(ScriptFormatSigned(value, 8, {}));
}

StringBuilder* StringBuilder::Append(float value) {
    return AppendUnits(ScriptFormatFloat(value, true, {}));
}

StringBuilder* StringBuilder::Append(double value) {
    return AppendUnits(ScriptFormatFloat(value, false, {}));
}

StringBuilder* StringBuilder::Append(Object* value) {
    return AppendUnits(ScriptFormatObject(value, {}));
}

StringBuilder* StringBuilder::AppendLine() {
    return AppendUnits(u"\n");
}

StringBuilder* StringBuilder::AppendLine(String* value) {
    Append(value);
    return AppendLine();
}

StringBuilder* StringBuilder::AppendFormat(String* format, ArrayOf<Object*>* args) {
    if (args == nullptr) {
        ScriptRaise(ScriptArgumentNullException("args"));
    }
    return AppendFormatArguments(format, args->Data(), args->GetLength());
}

StringBuilder* StringBuilder::AppendFormatArguments(String* format, Object* const* args, size_t count) {
    if (format == nullptr) {
        ScriptRaise(ScriptArgumentNullException("format"));
    }
    std::u16string text;
    ScriptAppendFormat(text, format->View(), args, count);
    return AppendUnits(text);
}

StringBuilder* StringBuilder::Insert(int32_t index, String* value) {
    if (index < 0 || index > m_Length) {
        RaiseOutOfRange("index");
    }
    if (value == nullptr || value->GetLength() == 0) {
        return this;
    }
    std::u16string text(View());
    text.insert(static_cast<size_t>(index), value->View());
    m_Length = 0;
    return AppendUnits(text);
}

StringBuilder* StringBuilder::Remove(int32_t startIndex, int32_t length) {
    if (startIndex < 0 || length < 0 || startIndex > m_Length - length) {
        RaiseOutOfRange(startIndex < 0 ? "startIndex" : "length");
    }
    char16_t* chars = m_Chars->Data();
    std::memmove(chars + startIndex, chars + startIndex + length,
                 static_cast<size_t>(m_Length - startIndex - length) * sizeof(char16_t));
    m_Length -= length;
    return this;
}

StringBuilder* StringBuilder::Replace(String* oldValue, String* newValue) {
    if (oldValue == nullptr) {
        ScriptRaise(ScriptArgumentNullException("oldValue"));
    }
    if (oldValue->GetLength() == 0) {
        ScriptThrow<ArgumentException>("String cannot be of zero length.", "oldValue");
    }
    std::u16string_view from = oldValue->View();
    std::u16string_view to = newValue ? newValue->View() : std::u16string_view();
    std::u16string text(View());
    std::u16string result;
    size_t at = 0;
    for (size_t found; (found = text.find(from, at)) != std::u16string::npos; at = found + from.size()) {
        result.append(text, at, found - at);
        result += to;
    }
    result.append(text, at, std::u16string::npos);
    m_Length = 0;
    return AppendUnits(result);
}

StringBuilder* StringBuilder::Replace(char16_t oldChar, char16_t newChar) {
    char16_t* chars = m_Chars->Data();
    for (int32_t i = 0; i < m_Length; ++i) {
        if (chars[i] == oldChar) {
            chars[i] = newChar;
        }
    }
    return this;
}

StringBuilder* StringBuilder::Clear() {
    m_Length = 0;
    return this;
}

String* StringBuilder::ToString() {
    return String::New(View());
}

String* StringBuilder::ToString(int32_t startIndex, int32_t length) {
    if (startIndex < 0 || length < 0 || startIndex > m_Length - length) {
        RaiseOutOfRange(startIndex < 0 ? "startIndex" : "length");
    }
    return String::New(View().substr(static_cast<size_t>(startIndex), static_cast<size_t>(length)));
}

} // namespace System::Text
