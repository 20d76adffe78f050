#include "Runtime/Serialize/BasicValueConverters.h"

#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/ConverterRegistry.h"
#include "Runtime/Serialize/TolerantReader.h"

#include <cstdint>
#include <type_traits>

namespace {

// Stored "bool" is a byte; it converts like an unsigned integer.
template <typename Stored, typename Expected>
bool Convert(void* dest, TolerantReader& reader) {
    Stored value;
    reader.GetCachedReader().ReadAt(value, reader.CurrentPosition());
    if constexpr (sizeof(Stored) > 1) {
        if ((reader.GetFlags() & TransferFlags::SwapByteOrder) != 0) {
            value = ByteReversed(value);
        }
    }
    if constexpr (std::is_same_v<Expected, bool>) {
        // A bool holds only 0 or 1, so a stored bool byte of 2 becomes true.
        *static_cast<bool*>(dest) = value != 0;
    } else {
        *static_cast<Expected*>(dest) = static_cast<Expected>(value);
    }
    return true;
}

template <typename Stored>
void RegisterIntegerTargets(const char* stored) {
    ConverterRegistry& registry = GetConverterRegistry();
    registry.Register(stored, "UInt64", Convert<Stored, uint64_t>);
    registry.Register(stored, "SInt64", Convert<Stored, int64_t>);
    registry.Register(stored, "int", Convert<Stored, int32_t>);
    registry.Register(stored, "unsigned int", Convert<Stored, uint32_t>);
    registry.Register(stored, "UInt16", Convert<Stored, uint16_t>);
    registry.Register(stored, "SInt16", Convert<Stored, int16_t>);
    registry.Register(stored, "UInt8", Convert<Stored, uint8_t>);
    registry.Register(stored, "SInt8", Convert<Stored, int8_t>);
    registry.Register(stored, "bool", Convert<Stored, bool>);
}

} // namespace

void RegisterBasicConverters() {
    ConverterRegistry& registry = GetConverterRegistry();
    registry.Register("float", "double", Convert<float, double>);
    registry.Register("double", "float", Convert<double, float>);
    registry.Register("int", "float", Convert<int32_t, float>);
    RegisterIntegerTargets<uint64_t>("UInt64");
    RegisterIntegerTargets<int32_t>("int");
    RegisterIntegerTargets<uint32_t>("unsigned int");
    RegisterIntegerTargets<uint16_t>("UInt16");
    RegisterIntegerTargets<int16_t>("SInt16");
    RegisterIntegerTargets<uint8_t>("UInt8");
    RegisterIntegerTargets<int8_t>("SInt8");
    RegisterIntegerTargets<uint8_t>("bool");
}

void UnregisterBasicConverters() {
    GetConverterRegistry().Clear();
}
