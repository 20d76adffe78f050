#pragma once

#include "Runtime/Utilities/LabelAllocator.h"

#include <functional>
#include <map>
#include <string_view>
#include <utility>

class TolerantReader;

// Reads the stored value of the reader's current field into dest, converting it to dest's type.
using BasicValueConverter = bool (*)(void* dest, TolerantReader& reader);

// Converters by (stored type name, expected type name), compared as text. Filled before loading
// starts and only read afterwards.
class ConverterRegistry {
public:
    // Replaces an existing entry. The names must outlive the registry (literals, common strings).
    void Register(const char* storedType, const char* expectedType, BasicValueConverter converter);
    // Null when the pair has no converter.
    BasicValueConverter Find(std::string_view storedType, std::string_view expectedType) const;
    void Clear() { m_Converters.clear(); }
    size_t Size() const { return m_Converters.size(); }

private:
    using Key = std::pair<std::string_view, std::string_view>;
    std::map<Key, BasicValueConverter, std::less<>,
             LabelAllocator<std::pair<const Key, BasicValueConverter>, kMemSerialization>>
        m_Converters;
};

ConverterRegistry& GetConverterRegistry();
