// Property lists to script collections and back. User information comes from outside in push payloads,
// so both directions refuse nesting deeper than kMaxDepth and dates outside the DateTime range with the
// same error as any other value they cannot convert.

#include "Runtime/Platform/Notifications/NotificationServices.h"

#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"
#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"
#include "Platform/ScriptRuntime/System/DateTime.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <cmath>

using namespace Notifications;

namespace {

constexpr int32_t kMaxDepth = 64;
constexpr int64_t kReferenceDateTicks = 631139040000000000;
constexpr double kTicksPerSecond = 10000000.0;

[[noreturn]] void RaiseInvalidValue() {
    RaiseDirevException("Invalid key/value type.");
}

void CheckDepth(int32_t depth) {
    if (depth > kMaxDepth) {
        RaiseInvalidValue();
    }
}

System::Object* ToScript(const PlistRef& value, int32_t depth);
PlistRef ToPlatform(System::Object* value, int32_t depth);

System::Object* NumberToScript(const PlistValue& number) {
    const std::string& encoding = number.encoding;
    if (encoding == "c") {
        return System::Box<bool>::New(number.integer != 0);
    }
    if (encoding == "d") {
        return System::Box<double>::New(number.real);
    }
    if (encoding == "f") {
        return System::Box<float>::New(static_cast<float>(number.real));
    }
    if (encoding == "i") {
        return System::Box<int32_t>::New(static_cast<int32_t>(number.integer));
    }
    if (encoding == "q") {
        return System::Box<int64_t>::New(number.integer);
    }
    return nullptr;
}

System::Object* DateToScript(double seconds) {
    double ticks = seconds * kTicksPerSecond;
    // Beyond these the sum would leave 0 .. MaxTicks (or the 64-bit range before it).
    if (!std::isfinite(ticks) || ticks < -static_cast<double>(kReferenceDateTicks) ||
        ticks > static_cast<double>(System::DateTime::MaxTicks - kReferenceDateTicks)) {
        RaiseInvalidValue();
    }
    int64_t total = static_cast<int64_t>(ticks) + kReferenceDateTicks;
    if (total < 0 || total > System::DateTime::MaxTicks) {
        RaiseInvalidValue();
    }
    return System::Box<System::DateTime>::New(System::DateTime(total));
}

System::Object* ToScript(const PlistRef& value, int32_t depth) {
    if (!value) {
        RaiseInvalidValue();
    }
    switch (value->kind) {
        case PlistKind::Dictionary: {
            CheckDepth(depth);
            auto* table = new System::Collections::Hashtable();
            for (const auto& [key, entry] : value->entries) {
                if (!key || key->kind != PlistKind::String) {
                    RaiseInvalidValue();
                }
                System::String* keyText = System::String::NewUtf8(key->text);
                System::Object* converted = ToScript(entry, depth + 1);
                if (keyText != nullptr && converted != nullptr) {
                    table->Add(keyText, converted);
                }
            }
            return table;
        }
        case PlistKind::Array: {
            CheckDepth(depth);
            auto* list = new System::Collections::ArrayList();
            for (const PlistRef& element : value->elements) {
                if (System::Object* converted = ToScript(element, depth + 1)) {
                    list->Add(converted);
                }
            }
            return list;
        }
        case PlistKind::String:
            return System::String::NewUtf8(value->text);
        case PlistKind::Data: {
            auto* list = new System::Collections::ArrayList();
            for (uint8_t byte : value->bytes) {
                list->Add(System::Box<uint8_t>::New(byte));
            }
            return list;
        }
        case PlistKind::Date:
            return DateToScript(value->seconds);
        case PlistKind::Number:
            return NumberToScript(*value);
    }
    RaiseInvalidValue();
}

template <class T>
bool BoxHolds(System::Object* value, T& out) {
    if (auto* box = dynamic_cast<System::Box<T>*>(value)) {
        out = box->Value();
        return true;
    }
    return false;
}

PlistRef ToPlatform(System::Object* value, int32_t depth) {
    if (value == nullptr) {
        return nullptr;
    }
    if (auto* dictionary = dynamic_cast<System::Collections::IDictionary*>(value)) {
        CheckDepth(depth);
        PlistRef result = PlistDictionary();
        System::Collections::IDictionaryEnumerator* entries = dictionary->GetEnumerator();
        while (entries->MoveNext()) {
            auto* key = dynamic_cast<System::String*>(entries->get_Key());
            if (key == nullptr) {
                RaiseInvalidValue();
            }
            PlistRef keyValue = ToPlatform(key, depth + 1);
            PlistRef entryValue = ToPlatform(entries->get_Value(), depth + 1);
            if (keyValue && entryValue) {
                result->entries.emplace_back(std::move(keyValue), std::move(entryValue));
            }
        }
        return result;
    }
    if (auto* list = dynamic_cast<System::Collections::IList*>(value)) {
        CheckDepth(depth);
        int32_t count = list->get_Count();
        uint8_t byte = 0;
        if (count > 0 && BoxHolds(list->get_Item(0), byte)) {
            std::vector<uint8_t> bytes;
            bytes.reserve(static_cast<size_t>(count));
            System::Collections::IEnumerator* elements = list->GetEnumerator();
            while (elements->MoveNext()) {
                if (!BoxHolds(elements->get_Current(), byte)) {
                    RaiseInvalidValue();
                }
                bytes.push_back(byte);
            }
            return PlistData(std::move(bytes));
        }
        PlistRef result = PlistArray();
        System::Collections::IEnumerator* elements = list->GetEnumerator();
        while (elements->MoveNext()) {
            if (PlistRef converted = ToPlatform(elements->get_Current(), depth + 1)) {
                result->elements.push_back(std::move(converted));
            }
        }
        return result;
    }
    if (auto* text = dynamic_cast<System::String*>(value)) {
        return PlistString(text->ToUtf8());
    }
    System::DateTime date;
    if (BoxHolds(value, date)) {
        int64_t ticks = date.ToUniversalTime().get_Ticks();
        return PlistDate(static_cast<double>(ticks - kReferenceDateTicks) / kTicksPerSecond);
    }
    int32_t int32 = 0;
    int64_t int64 = 0;
    float single = 0.0f;
    double real = 0.0;
    bool boolean = false;
    if (BoxHolds(value, int32)) {
        return PlistInt(int32);
    }
    if (BoxHolds(value, int64)) {
        return PlistLongLong(int64);
    }
    if (BoxHolds(value, single)) {
        return PlistFloat(single);
    }
    if (BoxHolds(value, real)) {
        return PlistDouble(real);
    }
    if (BoxHolds(value, boolean)) {
        return PlistBool(boolean);
    }
    RaiseInvalidValue();
}

} // namespace

System::Object* PlatformToScriptValue(const PlistRef& value) {
    return ToScript(value, 1);
}

PlistRef ScriptToPlatformValue(System::Object* value) {
    return ToPlatform(value, 1);
}
