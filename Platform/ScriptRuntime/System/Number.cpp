#include "Platform/ScriptRuntime/System/Number.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/DateTime.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Guid.h"
#include "Platform/ScriptRuntime/System/TimeSpan.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

namespace System {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadSpecifier = "Format specifier was invalid.";

// value = 0.d1d2d3... × 10^scale, without trailing zeros; zero has no digits.
struct Digits {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

void TrimZeros(Digits& number) {
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
    }
    if (number.digits.empty()) {
        number.scale = 0;
        number.negative = false;
    }
}

Digits FromMagnitude(uint64_t magnitude, bool negative) {
    Digits number;
    number.negative = negative;
    number.digits = std::to_string(magnitude);
    number.scale = static_cast<int>(number.digits.size());
    if (magnitude == 0) {
        number.digits.clear();
    }
    TrimZeros(number);
    return number;
}

// Mantissa digits and exponent of a "d.ddde+x" text.
Digits FromScientific(const char* text, bool negative) {
    Digits number;
    number.negative = negative;
    const char* at = text;
    for (; *at != 'e' && *at != '\0'; ++at) {
        if (*at >= '0' && *at <= '9') {
            number.digits.push_back(*at);
        }
    }
    number.scale = (*at == 'e' ? std::atoi(at + 1) : 0) + 1;
    size_t first = number.digits.find_first_not_of('0');
    number.digits = first == std::string::npos ? std::string() : number.digits.substr(first);
    TrimZeros(number);
    return number;
}

Digits FromFloat(double value, int significant) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*e", significant - 1, std::fabs(value));
    return FromScientific(text, std::signbit(value));
}

Digits FromFloatShortest(double value, bool single) {
    char text[64];
    double magnitude = std::fabs(value);
    std::to_chars_result end =
        single
            ? std::to_chars(text, text + sizeof(text) - 1, static_cast<float>(magnitude), std::chars_format::scientific)
            : std::to_chars(text, text + sizeof(text) - 1, magnitude, std::chars_format::scientific);
    *end.ptr = '\0';
    return FromScientific(text, std::signbit(value));
}

// Keeps the first `count` digits, rounding half away from zero.
void Round(Digits& number, int count) {
    if (count < 0) {
        number.digits.clear();
    } else if (count < static_cast<int>(number.digits.size())) {
        bool up = number.digits[static_cast<size_t>(count)] >= '5';
        number.digits.resize(static_cast<size_t>(count));
        if (up) {
            int i = count - 1;
            while (i >= 0 && number.digits[static_cast<size_t>(i)] == '9') {
                --i;
            }
            if (i < 0) {
                number.digits = "1";
                ++number.scale;
            } else {
                ++number.digits[static_cast<size_t>(i)];
                number.digits.resize(static_cast<size_t>(i) + 1);
            }
        }
    }
    TrimZeros(number);
}

char DigitAt(const Digits& number, int index) {
    return index >= 0 && index < static_cast<int>(number.digits.size()) ? number.digits[static_cast<size_t>(index)]
                                                                        : '0';
}

std::string IntegerPart(const Digits& number, int minimumDigits, bool grouped) {
    std::string text;
    for (int i = 0; i < number.scale; ++i) {
        text.push_back(DigitAt(number, i));
    }
    if (static_cast<int>(text.size()) < minimumDigits) {
        text.insert(0, static_cast<size_t>(minimumDigits) - text.size(), '0');
    }
    if (grouped) {
        for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) {
            text.insert(static_cast<size_t>(at), 1, ',');
        }
    }
    return text;
}

std::string FixedText(Digits number, int decimals, bool grouped) {
    Round(number, number.scale + decimals);
    std::string text = number.negative ? "-" : "";
    text += IntegerPart(number, 1, grouped);
    if (decimals > 0) {
        text.push_back('.');
        for (int i = 0; i < decimals; ++i) {
            text.push_back(DigitAt(number, number.scale + i));
        }
    }
    return text;
}

std::string ExponentText(int exponent, int minimumDigits, bool alwaysSign, char letter) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minimumDigits) {
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), '0');
    }
    std::string text(1, letter);
    if (exponent < 0) {
        text.push_back('-');
    } else if (alwaysSign) {
        text.push_back('+');
    }
    return text + digits;
}

std::string ScientificText(Digits number, int decimals, char letter) {
    Round(number, decimals + 1);
    std::string text = number.negative ? "-" : "";
    text.push_back(DigitAt(number, 0));
    if (decimals > 0) {
        text.push_back('.');
        for (int i = 1; i <= decimals; ++i) {
            text.push_back(DigitAt(number, i));
        }
    }
    return text + ExponentText(number.digits.empty() ? 0 : number.scale - 1, 3, true, letter);
}

std::string GeneralText(Digits number, int precision, char letter) {
    Round(number, precision);
    std::string text = number.negative ? "-" : "";
    int count = static_cast<int>(number.digits.size());
    if (count == 0) {
        return "0";
    }
    if (number.scale > precision || number.scale < -3) {
        text.push_back(number.digits[0]);
        if (count > 1) {
            text.push_back('.');
            text.append(number.digits, 1, std::string::npos);
        }
        return text + ExponentText(number.scale - 1, 2, true, letter);
    }
    text += IntegerPart(number, 1, false);
    if (count > number.scale) {
        text.push_back('.');
        for (int i = number.scale < 0 ? number.scale : 0; i < 0; ++i) {
            text.push_back('0');
        }
        text.append(number.digits, static_cast<size_t>(number.scale < 0 ? 0 : number.scale), std::string::npos);
    }
    return text;
}

// A custom pattern of one section: literals before and after the number, '0' and '#' placeholders,
// ',' for grouping, '.' for the decimal point and '%' for hundredths. Literals inside the number are
// written after it.
std::string CustomText(Digits number, std::u16string_view pattern) {
    std::string prefix;
    std::string suffix;
    int minimumInteger = 0;
    int minimumDecimals = 0;
    int maximumDecimals = 0;
    bool grouped = false;
    bool seenPlaceholder = false;
    bool seenPoint = false;
    bool seenZero = false;
    bool percent = false;
    int integerPlaceholders = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        std::string& literal = seenPlaceholder ? suffix : prefix;
        if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            if (seenPoint) {
                ++maximumDecimals;
                if (c == u'0') {
                    minimumDecimals = maximumDecimals;
                }
            } else {
                ++integerPlaceholders;
                seenZero = seenZero || c == u'0';
                if (seenZero) {
                    ++minimumInteger;
                }
            }
        } else if (c == u'.') {
            seenPoint = true;
            seenPlaceholder = true;
        } else if (c == u',') {
            grouped = grouped || (seenPlaceholder && !seenPoint);
        } else if (c == u'%') {
            percent = true;
            literal.push_back('%');
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            literal += ScriptUtf16ToUtf8(pattern.substr(++i, 1));
        } else if (c == u'\'' || c == u'"') {
            size_t end = pattern.find(c, i + 1);
            if (end == std::u16string_view::npos) {
                end = pattern.size();
            }
            literal += ScriptUtf16ToUtf8(pattern.substr(i + 1, end - i - 1));
            i = end;
        } else {
            literal += ScriptUtf16ToUtf8(pattern.substr(i, 1));
        }
    }
    if (percent && !number.digits.empty()) {
        number.scale += 2;
    }
    Round(number, number.scale + maximumDecimals);
    std::string decimals;
    for (int i = 0; i < maximumDecimals; ++i) {
        decimals.push_back(DigitAt(number, number.scale + i));
    }
    while (static_cast<int>(decimals.size()) > minimumDecimals && decimals.back() == '0') {
        decimals.pop_back();
    }
    std::string integer =
        integerPlaceholders > 0 || number.scale > 0 ? IntegerPart(number, minimumInteger, grouped) : std::string();
    std::string text = number.negative ? "-" : "";
    text += prefix + integer;
    if (!decimals.empty()) {
        text += "." + decimals;
    }
    return text + suffix;
}

struct Specifier {
    char letter = 0; // 0 for a custom pattern
    int precision = -1;
};

Specifier ParseSpecifier(std::u16string_view format) {
    Specifier specifier;
    if (format.empty()) {
        specifier.letter = 'G';
        return specifier;
    }
    char16_t first = format[0];
    if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))) {
        return specifier;
    }
    if (format.size() > 3) {
        return specifier;
    }
    int precision = 0;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < u'0' || format[i] > u'9') {
            return specifier;
        }
        precision = precision * 10 + (format[i] - u'0');
    }
    specifier.letter = static_cast<char>(first);
    specifier.precision = format.size() > 1 ? precision : -1;
    return specifier;
}

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string FormatDigits(Digits number, Specifier specifier, std::u16string_view format, bool integer,
                            int defaultPrecision) {
    int precision = specifier.precision;
    char upper = static_cast<char>(specifier.letter & ~0x20);
    bool lower = specifier.letter >= 'a';
    switch (upper) {
        case 0:
            return Widen(CustomText(std::move(number), format));
        case 'D': {
            if (!integer) {
                ScriptThrow<FormatException>(kBadSpecifier);
            }
            std::string text = IntegerPart(number, precision < 0 ? 1 : precision, false);
            return Widen(number.negative ? "-" + text : text);
        }
        case 'F':
            return Widen(FixedText(std::move(number), precision < 0 ? 2 : precision, false));
        case 'N':
            return Widen(FixedText(std::move(number), precision < 0 ? 2 : precision, true));
        case 'P':
            if (!number.digits.empty()) {
                number.scale += 2;
            }
            return Widen(FixedText(std::move(number), precision < 0 ? 2 : precision, true) + " %");
        case 'E':
            return Widen(ScientificText(std::move(number), precision < 0 ? 6 : precision, lower ? 'e' : 'E'));
        case 'G':
            if (integer && precision <= 0) {
                return Widen(GeneralText(std::move(number), 1000, 'E'));
            }
            return Widen(
                GeneralText(std::move(number), precision <= 0 ? defaultPrecision : precision, lower ? 'e' : 'E'));
        case 'R':
            return Widen(GeneralText(std::move(number), 1000, 'E'));
        default:
            ScriptThrow<FormatException>(kBadSpecifier);
    }
}

std::u16string FormatInteger(uint64_t bits, bool negative, uint64_t magnitude, int size, std::u16string_view format) {
    Specifier specifier = ParseSpecifier(format);
    if ((specifier.letter & ~0x20) == 'X') {
        if (size < 8) {
            bits &= (uint64_t(1) << (size * 8)) - 1;
        }
        const char* hex = specifier.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::u16string text;
        do {
            text.insert(text.begin(), static_cast<char16_t>(hex[bits & 15]));
            bits >>= 4;
        } while (bits != 0);
        if (static_cast<int>(text.size()) < specifier.precision) {
            text.insert(0, static_cast<size_t>(specifier.precision) - text.size(), u'0');
        }
        return text;
    }
    return FormatDigits(FromMagnitude(magnitude, negative), specifier, format, true, 0);
}

bool IsWhite(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0;
}

std::u16string_view Trimmed(const String* text) {
    std::u16string_view view = text->View();
    while (!view.empty() && IsWhite(view.front())) {
        view.remove_prefix(1);
    }
    while (!view.empty() && IsWhite(view.back())) {
        view.remove_suffix(1);
    }
    return view;
}

enum class ParseResult { kOk, kBadFormat, kOverflow };

ParseResult ParseInteger(const String* text, int64_t minimum, int64_t maximum, int64_t& result) {
    std::u16string_view view = Trimmed(text);
    bool negative = false;
    if (!view.empty() && (view[0] == u'-' || view[0] == u'+')) {
        negative = view[0] == u'-';
        view.remove_prefix(1);
    }
    if (view.empty()) {
        return ParseResult::kBadFormat;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char16_t c : view) {
        if (c < u'0' || c > u'9') {
            return ParseResult::kBadFormat;
        }
        uint64_t digit = static_cast<uint64_t>(c - u'0');
        if (magnitude > (UINT64_MAX - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    uint64_t limit = negative ? static_cast<uint64_t>(-(minimum + 1)) + 1 : static_cast<uint64_t>(maximum);
    if (overflow || magnitude > limit) {
        return ParseResult::kOverflow;
    }
    result = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return ParseResult::kOk;
}

ParseResult ParseFloat(const String* text, bool single, double& result) {
    std::u16string_view view = Trimmed(text);
    if (view == u"NaN") {
        result = NAN;
        return ParseResult::kOk;
    }
    if (view == u"Infinity" || view == u"+Infinity" || view == u"-Infinity") {
        result = view[0] == u'-' ? -INFINITY : INFINITY;
        return ParseResult::kOk;
    }
    std::string ascii;
    size_t at = 0;
    if (at < view.size() && (view[at] == u'-' || view[at] == u'+')) {
        ascii.push_back(static_cast<char>(view[at++]));
    }
    int mantissaDigits = 0;
    for (; at < view.size() && ((view[at] >= u'0' && view[at] <= u'9') || view[at] == u','); ++at) {
        if (view[at] != u',') {
            ascii.push_back(static_cast<char>(view[at]));
            ++mantissaDigits;
        }
    }
    if (at < view.size() && view[at] == u'.') {
        ascii.push_back('.');
        for (++at; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at) {
            ascii.push_back(static_cast<char>(view[at]));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return ParseResult::kBadFormat;
    }
    if (at < view.size() && (view[at] == u'e' || view[at] == u'E')) {
        ascii.push_back('e');
        ++at;
        if (at < view.size() && (view[at] == u'-' || view[at] == u'+')) {
            ascii.push_back(static_cast<char>(view[at++]));
        }
        size_t exponentStart = at;
        for (; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at) {
            ascii.push_back(static_cast<char>(view[at]));
        }
        if (at == exponentStart) {
            return ParseResult::kBadFormat;
        }
    }
    if (at != view.size()) {
        return ParseResult::kBadFormat;
    }
    static locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    double value = strtod_l(ascii.c_str(), nullptr, classic);
    if (std::isinf(value) || (single && std::isinf(static_cast<float>(value)))) {
        return ParseResult::kOverflow;
    }
    result = single ? static_cast<double>(static_cast<float>(value)) : value;
    return ParseResult::kOk;
}

} // namespace

std::u16string ScriptFormatSigned(int64_t value, int size, std::u16string_view format) {
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return FormatInteger(static_cast<uint64_t>(value), value < 0, magnitude, size, format);
}

std::u16string ScriptFormatUnsigned(uint64_t value, int size, std::u16string_view format) {
    return FormatInteger(value, false, value, size, format);
}

std::u16string ScriptFormatFloat(double value, bool single, std::u16string_view format) {
    if (std::isnan(value)) {
        return u"NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? u"-Infinity" : u"Infinity";
    }
    Specifier specifier = ParseSpecifier(format);
    char upper = static_cast<char>(specifier.letter & ~0x20);
    int significant = single ? 7 : 15;
    if ((upper == 'G' && specifier.precision > significant) || (upper == 'E' && specifier.precision >= significant)) {
        significant = single ? 9 : 17;
    }
    Digits number = upper == 'R' ? FromFloatShortest(value, single) : FromFloat(value, significant);
    return FormatDigits(std::move(number), specifier, format, false, single ? 7 : 15);
}

namespace {

// The text of one value the runtime formats itself; integers pass their size in bytes.
template <class V>
std::u16string FormatValue(const V& value, std::u16string_view format) {
    if constexpr (std::is_same_v<V, bool>) {
        return value ? u"True" : u"False";
    } else if constexpr (std::is_same_v<V, char16_t>) {
        return std::u16string(1, value);
    } else if constexpr (std::is_floating_point_v<V>) {
        return ScriptFormatFloat(value, std::is_same_v<V, float>, format);
    } else if constexpr (std::is_signed_v<V>) {
        return ScriptFormatSigned(value, static_cast<int>(sizeof(V)), format);
    } else if constexpr (std::is_unsigned_v<V>) {
        return ScriptFormatUnsigned(value, static_cast<int>(sizeof(V)), format);
    } else {
        return value.Format(format);
    }
}

// Formats the box `data` of class `klass` when it holds a V.
template <class V>
bool FormatAs(ScriptClass* klass, void* data, std::u16string_view format, std::u16string& out) {
    if (klass != ScriptClassOf<V>()) {
        return false;
    }
    out = FormatValue(*static_cast<V*>(data), format);
    return true;
}

// Text of the values the runtime formats itself; false for other objects.
bool FormatKnown(Object* value, std::u16string_view format, std::u16string& out) {
    ScriptClass* klass = value->GetClass();
    void* data = Unbox(value);
    return FormatAs<int32_t>(klass, data, format, out) || FormatAs<int64_t>(klass, data, format, out) ||
           FormatAs<float>(klass, data, format, out) || FormatAs<double>(klass, data, format, out) ||
           FormatAs<uint8_t>(klass, data, format, out) || FormatAs<int8_t>(klass, data, format, out) ||
           FormatAs<int16_t>(klass, data, format, out) || FormatAs<uint16_t>(klass, data, format, out) ||
           FormatAs<uint32_t>(klass, data, format, out) || FormatAs<uint64_t>(klass, data, format, out) ||
           FormatAs<bool>(klass, data, format, out) || FormatAs<char16_t>(klass, data, format, out) ||
           FormatAs<DateTime>(klass, data, format, out) || FormatAs<TimeSpan>(klass, data, format, out) ||
           FormatAs<Guid>(klass, data, format, out);
}

} // namespace

std::u16string ScriptFormatObject(Object* value, std::u16string_view format) {
    std::u16string out;
    if (value == nullptr || FormatKnown(value, format, out)) {
        return out;
    }
    String* text = value->ToString();
    return text ? std::u16string(text->View()) : std::u16string();
}

namespace {

// The name of a boxed enumeration value, else its number.
String* EnumToString(ScriptClass* klass, const void* data) {
    int64_t value = 0;
    const ScriptTypeCode code = klass->GetEnumBaseType()->GetCode();
    const bool isSigned = code == ScriptTypeCode::I1 || code == ScriptTypeCode::I2 || code == ScriptTypeCode::I4 ||
                          code == ScriptTypeCode::I8;
    // Each branch widens on its own: a conditional of int32_t and uint32_t would be unsigned.
    auto read = [&]<class S, class U>() -> int64_t {
        return isSigned ? static_cast<int64_t>(*static_cast<const S*>(data))
                        : static_cast<int64_t>(*static_cast<const U*>(data));
    };
    switch (klass->GetInstanceSize()) {
        case 1:
            value = read.template operator()<int8_t, uint8_t>();
            break;
        case 2:
            value = read.template operator()<int16_t, uint16_t>();
            break;
        case 4:
            value = read.template operator()<int32_t, uint32_t>();
            break;
        default:
            value = *static_cast<const int64_t*>(data);
            break;
    }
    for (ScriptField* field : klass->GetFields()) {
        if (field->IsLiteral() && field->GetLiteralValue() == value) {
            return String::NewUtf8(field->GetName());
        }
    }
    return String::NewUtf8(isSigned || klass->GetInstanceSize() < 8 ? std::to_string(value)
                                                                    : std::to_string(static_cast<uint64_t>(value)));
}

} // namespace

String* ScriptBoxToString(Object* box) {
    std::u16string out;
    if (FormatKnown(box, {}, out)) {
        return String::New(out);
    }
    ScriptClass* enumClass = box->GetClass();
    if (enumClass != nullptr && enumClass->IsEnum()) {
        return EnumToString(enumClass, Unbox(box));
    }
    // A registered value type with a ToString of its own prints through it, as a script call on the box would.
    constexpr int32_t kOwn =
        ScriptMethodFilter::kInstanceOnly | ScriptMethodFilter::kNoParameters | ScriptMethodFilter::kThisClassOnly;
    ScriptClass* klass = box->GetClass();
    ScriptMethod* own = klass ? klass->FindMethod("ToString", 0, kOwn) : nullptr;
    if (own != nullptr && own->HasBoxedEntry()) {
        return static_cast<String*>(own->InvokeOnBoxed(box, nullptr, nullptr));
    }
    return box->Object::ToString();
}

int64_t ScriptParseInteger(const String* text, int64_t minimum, int64_t maximum, const char* typeName) {
    if (text == nullptr) {
        ScriptRaise(ScriptArgumentNullException("s"));
    }
    int64_t result = 0;
    switch (ParseInteger(text, minimum, maximum, result)) {
        case ParseResult::kOk:
            return result;
        case ParseResult::kBadFormat:
            ScriptThrow<FormatException>(kBadFormat);
        case ParseResult::kOverflow:
            break;
    }
    std::string message = std::string("Value was either too large or too small for an ") + typeName + ".";
    ScriptThrow<OverflowException>(message.c_str());
}

bool ScriptTryParseInteger(const String* text, int64_t minimum, int64_t maximum, int64_t& result) {
    int64_t value = 0;
    bool ok = text != nullptr && ParseInteger(text, minimum, maximum, value) == ParseResult::kOk;
    result = ok ? value : 0;
    return ok;
}

double ScriptParseFloat(const String* text, bool single) {
    if (text == nullptr) {
        ScriptRaise(ScriptArgumentNullException("s"));
    }
    double result = 0;
    switch (ParseFloat(text, single, result)) {
        case ParseResult::kOk:
            return result;
        case ParseResult::kBadFormat:
            ScriptThrow<FormatException>(kBadFormat);
        case ParseResult::kOverflow:
            break;
    }
    ScriptThrow<OverflowException>(single ? "Value was either too large or too small for a Single."
                                          : "Value was either too large or too small for a Double.");
}

bool ScriptTryParseFloat(const String* text, bool single, double& result) {
    double value = 0;
    bool ok = text != nullptr && ParseFloat(text, single, value) == ParseResult::kOk;
    result = ok ? value : 0;
    return ok;
}

namespace {
std::u16string_view FormatView(String* format) {
    return format ? format->View() : std::u16string_view();
}
} // namespace

int32_t Int32::Parse(String* text) {
    return static_cast<int32_t>(ScriptParseInteger(text, MinValue, MaxValue, "Int32"));
}

bool Int32::TryParse(String* text, int32_t& result) {
    int64_t value = 0;
    bool ok = ScriptTryParseInteger(text, MinValue, MaxValue, value);
    result = static_cast<int32_t>(value);
    return ok;
}

String* Int32::ToString(int32_t value, String* format) {
    return String::New(ScriptFormatSigned(value, 4, FormatView(format)));
}

int64_t Int64::Parse(String* text) {
    return ScriptParseInteger(text, INT64_MIN, INT64_MAX, "Int64");
}

bool Int64::TryParse(String* text, int64_t& result) {
    return ScriptTryParseInteger(text, INT64_MIN, INT64_MAX, result);
}

String* Int64::ToString(int64_t value, String* format) {
    return String::New(ScriptFormatSigned(value, 8, FormatView(format)));
}

float Single::Parse(String* text) {
    return static_cast<float>(ScriptParseFloat(text, true));
}

bool Single::TryParse(String* text, float& result) {
    double value = 0;
    bool ok = ScriptTryParseFloat(text, true, value);
    result = static_cast<float>(value);
    return ok;
}

String* Single::ToString(float value, String* format) {
    return String::New(ScriptFormatFloat(value, true, FormatView(format)));
}

double Double::Parse(String* text) {
    return ScriptParseFloat(text, false);
}

bool Double::TryParse(String* text, double& result) {
    return ScriptTryParseFloat(text, false, result);
}

String* Double::ToString(double value, String* format) {
    return String::New(ScriptFormatFloat(value, false, FormatView(format)));
}

} // namespace System
