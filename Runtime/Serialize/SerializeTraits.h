#pragma once

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

// How each stored type is visited. A structure provides
//     static const char* GetTypeString();
//     template <class TransferFunction> void Transfer(TransferFunction& transfer);
// and may declare `static constexpr bool kBulkCopy = true` when its stored bytes are its memory bytes
// (basic members only, no padding, no alignment calls), which lets the stream reader copy arrays of it
// in one run.
// The least bytes one stored element takes, which bounds a stored count against the bytes left: a
// structure's own `kMinStoredSize`, else its memory size when its stored bytes are its memory bytes.
template <typename T>
constexpr uint64_t StructureMinStoredSize() {
    if constexpr (requires { T::kMinStoredSize; }) {
        return T::kMinStoredSize;
    } else if constexpr (requires { requires T::kBulkCopy; }) {
        return sizeof(T);
    } else {
        return 0;
    }
}

template <typename T, typename Enable = void>
struct SerializeTraits {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = StructureMinStoredSize<T>();
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) {
        data.Transfer(transfer);
    }
};

template <typename T>
concept BulkCopyStructure = requires {
    requires T::kBulkCopy;
};

// Basic values: stored with their width, reversed by the swapped reader.
template <typename T>
struct BasicSerializeTraits {
    static constexpr bool kIsBasic = true;
    static constexpr bool kAcceptAnyStoredType = false;
    static constexpr uint64_t kMinStoredSize = sizeof(T);
};

#define VESPRIN_BASIC_SERIALIZE_TYPE(type, name)                                                                       \
    template <>                                                                                                        \
    struct SerializeTraits<type> : BasicSerializeTraits<type> {                                                        \
        static const char* GetTypeString() { return name; }                                                            \
    };

VESPRIN_BASIC_SERIALIZE_TYPE(bool, "bool")
VESPRIN_BASIC_SERIALIZE_TYPE(char, "char")
VESPRIN_BASIC_SERIALIZE_TYPE(uint8_t, "UInt8")
VESPRIN_BASIC_SERIALIZE_TYPE(int8_t, "SInt8")
VESPRIN_BASIC_SERIALIZE_TYPE(int16_t, "SInt16")
VESPRIN_BASIC_SERIALIZE_TYPE(uint16_t, "UInt16")
VESPRIN_BASIC_SERIALIZE_TYPE(int32_t, "int")
VESPRIN_BASIC_SERIALIZE_TYPE(uint32_t, "unsigned int")
VESPRIN_BASIC_SERIALIZE_TYPE(int64_t, "SInt64")
VESPRIN_BASIC_SERIALIZE_TYPE(uint64_t, "UInt64")
VESPRIN_BASIC_SERIALIZE_TYPE(float, "float")
VESPRIN_BASIC_SERIALIZE_TYPE(double, "double")
#undef VESPRIN_BASIC_SERIALIZE_TYPE

// Whether an array of T may be read as one copy of its stored bytes.
template <typename T>
constexpr bool IsBulkCopyElement() {
    if constexpr (std::is_same_v<T, bool>) {
        return false; // stored bytes other than 0 and 1 must not reach a bool
    } else if constexpr (SerializeTraits<T>::kIsBasic) {
        return true;
    } else {
        return BulkCopyStructure<T>;
    }
}

// Growable containers of elements, seen by the array templates through one face.
template <typename C>
struct ArrayContainer;

template <typename T>
struct ArrayContainer<dynamic_array<T>> {
    using Element = T;
    static size_t Size(const dynamic_array<T>& c) { return c.size(); }
    static void Resize(dynamic_array<T>& c, size_t n, MemoryLabel label) {
        c.set_label(label);
        c.resize_initialized(n, T());
    }
    static T* Data(dynamic_array<T>& c) { return c.data(); }
};

template <typename T, typename A>
struct ArrayContainer<std::vector<T, A>> {
    using Element = T;
    static size_t Size(const std::vector<T, A>& c) { return c.size(); }
    static void Resize(std::vector<T, A>& c, size_t n, MemoryLabel) { c.resize(n); }
    static T* Data(std::vector<T, A>& c) { return c.data(); }
};

template <typename C>
struct ArraySerializeTraits {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction>
    static void Transfer(C& data, TransferFunction& transfer) {
        transfer.TransferArray(data);
    }
};
template <typename T>
struct SerializeTraits<dynamic_array<T>> : ArraySerializeTraits<dynamic_array<T>> {};
template <typename T, typename A>
struct SerializeTraits<std::vector<T, A>> : ArraySerializeTraits<std::vector<T, A>> {};

template <typename T>
struct IsEngineString : std::false_type {};
template <MemoryLabel kLabel>
struct IsEngineString<BasicEngineString<kLabel>> : std::true_type {};

// Strings: int32 length, the bytes, aligned after.
template <MemoryLabel kLabel>
struct SerializeTraits<BasicEngineString<kLabel>> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = false; // another stored type goes to a converter
    static constexpr uint64_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction>
    static void Transfer(BasicEngineString<kLabel>& data, TransferFunction& transfer) {
        transfer.TransferString(data);
    }
};

template <typename K, typename V>
struct SerializeTraits<std::pair<K, V>> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = SerializeTraits<K>::kMinStoredSize + SerializeTraits<V>::kMinStoredSize;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    static void Transfer(std::pair<K, V>& data, TransferFunction& transfer) {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Maps and multimaps: int32 count, then (first, second) pairs in key order.
template <typename M>
struct MapSerializeTraits {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    static void Transfer(M& data, TransferFunction& transfer) {
        transfer.TransferMap(data);
    }
};
template <typename K, typename V, typename C, typename A>
struct SerializeTraits<std::map<K, V, C, A>> : MapSerializeTraits<std::map<K, V, C, A>> {};
template <typename K, typename V, typename C, typename A>
struct SerializeTraits<std::multimap<K, V, C, A>> : MapSerializeTraits<std::multimap<K, V, C, A>> {};
