#pragma once

// Property lists as the notification framework hands them out: reference-counted values (a strong
// reference is a shared pointer) of six kinds. A number keeps the type encoding it was made with.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Notifications {

struct PlistValue;
using PlistRef = std::shared_ptr<PlistValue>;

enum class PlistKind { Dictionary, Array, String, Data, Date, Number };

struct PlistValue {
    PlistKind kind = PlistKind::String;
    // Dictionary entries in key order; a key may be any value (callers check it is a string).
    std::vector<std::pair<PlistRef, PlistRef>> entries;
    std::vector<PlistRef> elements; // Array
    std::string text;               // String (UTF-8)
    std::vector<uint8_t> bytes;     // Data
    double seconds = 0.0;           // Date: seconds after 2001-01-01 00:00:00 UTC
    std::string encoding;           // Number: "c" boolean, "s", "i", "q", "f", "d"
    int64_t integer = 0;            // Number with an integer or boolean encoding
    double real = 0.0;              // Number with "f" or "d"

    // The value of `key` (a string key) in a dictionary; null when absent or not a dictionary.
    PlistRef Find(const std::string& key) const;
    // The number as an integer / a boolean (non-zero); a real is truncated.
    int64_t IntegerValue() const;
    bool BoolValue() const { return IntegerValue() != 0; }
};

PlistRef PlistDictionary();
PlistRef PlistArray();
PlistRef PlistString(std::string text);
PlistRef PlistData(std::vector<uint8_t> bytes);
PlistRef PlistDate(double secondsAfterReference);
PlistRef PlistBool(bool value);
PlistRef PlistShort(int16_t value);
PlistRef PlistInt(int32_t value);
PlistRef PlistLongLong(int64_t value);
PlistRef PlistFloat(float value);
PlistRef PlistDouble(double value);

// Adds or replaces a string key's value.
void PlistSet(const PlistRef& dictionary, const std::string& key, PlistRef value);
// A copy of the container; its entries and elements stay shared, as a platform mutable copy does.
PlistRef PlistShallowCopy(const PlistRef& value);

} // namespace Notifications
