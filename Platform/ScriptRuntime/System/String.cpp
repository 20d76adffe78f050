#include "Platform/ScriptRuntime/System/String.h"

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Number.h"

#include <cstring>
#include <new>

namespace System {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from `text` at `at`; malformed or truncated sequences give U+FFFD and consume one byte.
char32_t DecodeUtf8(std::string_view text, size_t& at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra;
    char32_t code;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    if (at + static_cast<size_t>(extra) >= text.size()) {
        ++at;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char next = byte(at + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += static_cast<size_t>(extra) + 1;
    return code;
}

} // namespace

std::u16string ScriptUtf8ToUtf16(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        char32_t code = DecodeUtf8(utf8, at);
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

std::string ScriptUtf16ToUtf8(std::u16string_view utf16) {
    std::string text;
    text.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement; // an unpaired surrogate
        }
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

String* String::New(std::u16string_view units) {
    size_t length = units.size();
    if (length > 0x3FFFFFFF) {
        throw std::bad_alloc();
    }
    // No references inside a string: the collector need not scan it.
    void* memory = ScriptAllocateAtomic(kCharsOffset + (length + 1) * sizeof(char16_t));
    auto* string = ::new (memory) String(static_cast<int32_t>(length));
    if (length != 0) {
        std::memcpy(string->MutableChars(), units.data(), length * sizeof(char16_t));
    }
    string->MutableChars()[length] = u'\0';
    return string;
}

String* String::NewUtf8(const char* zeroTerminated) {
    return zeroTerminated ? NewUtf8(std::string_view(zeroTerminated)) : nullptr;
}

String* String::NewUtf8(std::string_view utf8) {
    return New(ScriptUtf8ToUtf16(utf8));
}

std::string String::ToUtf8() const {
    return ScriptUtf16ToUtf8(View());
}

bool String::Equals(const String* a, const String* b) {
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && a->View() == b->View();
}

bool String::Equals(Object* other) {
    return other != nullptr && other->GetClass() == StaticClass() && Equals(this, static_cast<String*>(other));
}

int32_t String::GetHashCode() {
    uint32_t hash = 2166136261u;
    for (char16_t unit : View()) {
        hash = (hash ^ unit) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

void ScriptAppendFormat(std::u16string& out, std::u16string_view format, Object* const* args, size_t count) {
    constexpr const char* kBadFormat = "Input string was not in a correct format.";
    size_t at = 0;
    while (at < format.size()) {
        char16_t c = format[at++];
        if (c == u'}') {
            if (at < format.size() && format[at] == u'}') {
                ++at;
                out += u'}';
                continue;
            }
            ScriptThrow<FormatException>(kBadFormat);
        }
        if (c != u'{') {
            out += c;
            continue;
        }
        if (at < format.size() && format[at] == u'{') {
            ++at;
            out += u'{';
            continue;
        }
        // "{index[,alignment][:format]}", with spaces allowed after the index and around the alignment.
        size_t index = 0;
        if (at >= format.size() || format[at] < u'0' || format[at] > u'9') {
            ScriptThrow<FormatException>(kBadFormat);
        }
        while (at < format.size() && format[at] >= u'0' && format[at] <= u'9') {
            index = index * 10 + static_cast<size_t>(format[at++] - u'0');
            if (index >= 1000000) {
                ScriptThrow<FormatException>(kBadFormat);
            }
        }
        if (index >= count) {
            ScriptThrow<FormatException>("Index (zero based) must be greater than or equal to zero and less than the "
                                         "size of the argument list.");
        }
        auto skipSpaces = [&]() {
            while (at < format.size() && format[at] == u' ') {
                ++at;
            }
        };
        skipSpaces();
        int64_t width = 0;
        bool leftAligned = false;
        if (at < format.size() && format[at] == u',') {
            ++at;
            skipSpaces();
            if (at < format.size() && format[at] == u'-') {
                leftAligned = true;
                ++at;
            }
            if (at >= format.size() || format[at] < u'0' || format[at] > u'9') {
                ScriptThrow<FormatException>(kBadFormat);
            }
            while (at < format.size() && format[at] >= u'0' && format[at] <= u'9') {
                width = width * 10 + (format[at++] - u'0');
                if (width >= 1000000) {
                    ScriptThrow<FormatException>(kBadFormat);
                }
            }
            skipSpaces();
        }
        std::u16string itemFormat;
        if (at < format.size() && format[at] == u':') {
            ++at;
            while (true) {
                if (at >= format.size()) {
                    ScriptThrow<FormatException>(kBadFormat);
                }
                char16_t f = format[at++];
                if (f == u'{' || f == u'}') {
                    if (at < format.size() && format[at] == f) {
                        ++at; // a doubled brace inside the item's format
                    } else if (f == u'}') {
                        --at;
                        break;
                    } else {
                        ScriptThrow<FormatException>(kBadFormat);
                    }
                }
                itemFormat += f;
            }
        }
        if (at >= format.size() || format[at] != u'}') {
            ScriptThrow<FormatException>(kBadFormat);
        }
        ++at;
        std::u16string text = ScriptFormatObject(args[index], itemFormat);
        size_t padding = static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
        if (!leftAligned) {
            out.append(padding, u' ');
        }
        out += text;
        if (leftAligned) {
            out.append(padding, u' ');
        }
    }
}

String* String::FormatArguments(String* format, Object* const* args, size_t count) {
    if (format == nullptr) {
        ScriptRaise(ScriptArgumentNullException("format"));
    }
    std::u16string out;
    ScriptAppendFormat(out, format->View(), args, count);
    return New(out);
}

String* String::Format(String* format, ArrayOf<Object*>* args) {
    if (args == nullptr) {
        ScriptRaise(ScriptArgumentNullException("args"));
    }
    return FormatArguments(format, args->Data(), args->GetLength());
}

} // namespace System
