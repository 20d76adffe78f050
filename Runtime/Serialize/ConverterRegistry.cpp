#include "Runtime/Serialize/ConverterRegistry.h"

#include "Runtime/Utilities/StaticInitialize.h"

namespace {
RegisteredStaticObject<ConverterRegistry> gConverters(kMemSerialization, 16, "Serialize", "ConverterRegistry",
                                                      kCreateInInitPass, 0);
} // namespace

void ConverterRegistry::Register(const char* storedType, const char* expectedType, BasicValueConverter converter) {
    m_Converters[Key(storedType, expectedType)] = converter;
}

BasicValueConverter ConverterRegistry::Find(std::string_view storedType, std::string_view expectedType) const {
    auto it = m_Converters.find(Key(storedType, expectedType));
    return it != m_Converters.end() ? it->second : nullptr;
}

ConverterRegistry& GetConverterRegistry() {
    return gConverters.GetOrCreate();
}
