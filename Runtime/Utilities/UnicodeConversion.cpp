#include "Runtime/Utilities/UnicodeConversion.h"

namespace {

constexpr uint16_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxLegal = 0x10FFFF;
constexpr uint32_t kHighSurrogateStart = 0xD800;
constexpr uint32_t kHighSurrogateEnd = 0xDBFF;
constexpr uint32_t kLowSurrogateStart = 0xDC00;
constexpr uint32_t kLowSurrogateEnd = 0xDFFF;

// Trailing bytes by lead byte: 0x00-0xBF 0, 0xC0-0xDF 1, 0xE0-0xEF 2, 0xF0-0xF7 3, 0xF8-0xFB 4, 0xFC-0xFF 5.
constexpr int32_t TrailingBytes(uint8_t lead) {
    return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

// The marker bits summed over a sequence with that many trailing bytes.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
// First-byte mark by sequence length 1 to 4 (index 0 unused).
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool IsHighSurrogate(uint32_t unit) {
    return unit >= kHighSurrogateStart && unit <= kHighSurrogateEnd;
}
bool IsLowSurrogate(uint32_t unit) {
    return unit >= kLowSurrogateStart && unit <= kLowSurrogateEnd;
}

} // namespace

bool IsLegalUtf8Sequence(const uint8_t* bytes, int32_t length) {
    if (length < 1 || length > 4) {
        return false;
    }
    if (length >= 3) {
        for (int32_t i = 2; i < length; ++i) {
            if (bytes[i] < 0x80 || bytes[i] > 0xBF) {
                return false;
            }
        }
    }
    uint8_t lead = bytes[0];
    if (length >= 2) {
        uint8_t second = bytes[1];
        if (second > 0xBF) {
            return false;
        }
        switch (lead) {
            case 0xE0:
                if (second < 0xA0) {
                    return false;
                }
                break;
            case 0xED:
                if (second < 0x80 || second > 0x9F) {
                    return false;
                }
                break;
            case 0xF0:
                if (second < 0x90) {
                    return false;
                }
                break;
            case 0xF4:
                if (second < 0x80 || second > 0x8F) {
                    return false;
                }
                break;
            default:
                if (second < 0x80) {
                    return false;
                }
                break;
        }
    }
    return lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
}

ConversionResult ConvertUtf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                    ConversionMode mode) {
    const uint8_t* in = *source;
    uint16_t* out = *target;
    ConversionResult result = kConversionOK;
    while (in < sourceEnd) {
        uint8_t lead = *in;
        if (lead < 0x80) {
            // Most text is ASCII: one byte, one unit, nothing to check.
            *out++ = lead;
            ++in;
            continue;
        }
        int32_t trailing = TrailingBytes(lead);
        // The end test comes first: a truncated sequence is "more input needed", not illegal.
        if (trailing >= sourceEnd - in) {
            result = kSourceExhausted;
            break;
        }
        if (!IsLegalUtf8Sequence(in, trailing + 1)) {
            result = kSourceIllegal;
            break;
        }
        uint32_t value = 0;
        for (int32_t i = 0; i <= trailing; ++i) {
            value = (value << 6) + in[i];
        }
        value -= kOffsetsFromUtf8[trailing];
        if (value <= kMaxBmp) {
            if (value >= kHighSurrogateStart && value <= kLowSurrogateEnd) {
                if (mode == kStrictConversion) {
                    result = kSourceIllegal;
                    break;
                }
                *out++ = kReplacement;
            } else {
                *out++ = static_cast<uint16_t>(value);
            }
        } else if (value <= kMaxLegal) {
            *out++ = kReplacement;
        } else {
            if (mode == kStrictConversion) {
                result = kSourceIllegal;
                break;
            }
            *out++ = kReplacement;
        }
        in += trailing + 1;
    }
    *source = in;
    *target = out;
    return result;
}

ConversionResult ConvertUtf16ToUtf8(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target,
                                    uint8_t* targetEnd, ConversionMode mode) {
    const uint16_t* in = *source;
    uint8_t* out = *target;
    ConversionResult result = kConversionOK;
    while (in < sourceEnd) {
        const uint16_t* start = in;
        uint32_t value = *in++;
        if (IsHighSurrogate(value)) {
            // A final high surrogate is taken by itself in both modes.
            if (in < sourceEnd) {
                uint32_t next = *in;
                if (IsLowSurrogate(next)) {
                    value = ((value - kHighSurrogateStart) << 10) + (next - kLowSurrogateStart) + 0x10000;
                    ++in;
                } else if (mode == kStrictConversion) {
                    in = start;
                    result = kSourceIllegal;
                    break;
                }
            }
        } else if (IsLowSurrogate(value) && mode == kStrictConversion) {
            in = start;
            result = kSourceIllegal;
            break;
        }
        int32_t length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (length > targetEnd - out) {
            in = start;
            result = kTargetExhausted;
            break;
        }
        out += length;
        uint8_t* write = out;
        for (int32_t i = 1; i < length; ++i) {
            *--write = static_cast<uint8_t>(0x80 | (value & 0x3F));
            value >>= 6;
        }
        *--write = static_cast<uint8_t>(value | kFirstByteMark[length]);
    }
    *source = in;
    *target = out;
    return result;
}

bool Utf8ToUtf16(const char* bytes, size_t byteCount, uint16_t* output, size_t* outLength) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(bytes);
    uint16_t* out = output;
    if (ConvertUtf8ToUtf16(&in, in + byteCount, &out, kLenientConversion) == kSourceIllegal) {
        *outLength = 0;
        return false;
    }
    *outLength = static_cast<size_t>(out - output);
    return true;
}

bool Utf16ToUtf8(const uint16_t* units, size_t unitCount, char* output, size_t* outLength) {
    const uint16_t* in = units;
    uint8_t* start = reinterpret_cast<uint8_t*>(output);
    uint8_t* out = start;
    if (ConvertUtf16ToUtf8(&in, units + unitCount, &out, start + unitCount * 4, kLenientConversion) == kSourceIllegal) {
        *outLength = 0;
        return false;
    }
    *outLength = static_cast<size_t>(out - start);
    return true;
}
