#include "Platform/Notifications/PropertyList.h"

#include <cstdlib>

namespace Notifications {

PlistRef PlistValue::Find(const std::string& key) const {
    if (kind != PlistKind::Dictionary) {
        return nullptr;
    }
    for (const auto& [entryKey, value] : entries) {
        if (entryKey && entryKey->kind == PlistKind::String && entryKey->text == key) {
            return value;
        }
    }
    return nullptr;
}

int64_t PlistValue::IntegerValue() const {
    switch (kind) {
        case PlistKind::Number:
            return (encoding == "f" || encoding == "d") ? static_cast<int64_t>(real) : integer;
        case PlistKind::String:
            return std::strtoll(text.c_str(), nullptr, 10);
        default:
            return 0;
    }
}

namespace {
PlistRef Make(PlistKind kind) {
    auto value = std::make_shared<PlistValue>();
    value->kind = kind;
    return value;
}
PlistRef Number(const char* encoding, int64_t integer, double real) {
    PlistRef value = Make(PlistKind::Number);
    value->encoding = encoding;
    value->integer = integer;
    value->real = real;
    return value;
}
} // namespace

PlistRef PlistDictionary() {
    return Make(PlistKind::Dictionary);
}
PlistRef PlistArray() {
    return Make(PlistKind::Array);
}
PlistRef PlistString(std::string text) {
    PlistRef value = Make(PlistKind::String);
    value->text = std::move(text);
    return value;
}
PlistRef PlistData(std::vector<uint8_t> bytes) {
    PlistRef value = Make(PlistKind::Data);
    value->bytes = std::move(bytes);
    return value;
}
PlistRef PlistDate(double secondsAfterReference) {
    PlistRef value = Make(PlistKind::Date);
    value->seconds = secondsAfterReference;
    return value;
}
PlistRef PlistBool(bool value) {
    return Number("c", value ? 1 : 0, 0.0);
}
PlistRef PlistShort(int16_t value) {
    return Number("s", value, 0.0);
}
PlistRef PlistInt(int32_t value) {
    return Number("i", value, 0.0);
}
PlistRef PlistLongLong(int64_t value) {
    return Number("q", value, 0.0);
}
PlistRef PlistFloat(float value) {
    return Number("f", 0, value);
}
PlistRef PlistDouble(double value) {
    return Number("d", 0, value);
}

void PlistSet(const PlistRef& dictionary, const std::string& key, PlistRef value) {
    for (auto& [entryKey, entryValue] : dictionary->entries) {
        if (entryKey && entryKey->kind == PlistKind::String && entryKey->text == key) {
            entryValue = std::move(value);
            return;
        }
    }
    dictionary->entries.emplace_back(PlistString(key), std::move(value));
}

PlistRef PlistShallowCopy(const PlistRef& value) {
    return value ? std::make_shared<PlistValue>(*value) : nullptr;
}

} // namespace Notifications
