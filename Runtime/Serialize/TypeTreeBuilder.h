#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <utility>

// Records every visited field as a node of a type tree: names, byte size, version, flags, index and
// the field's byte offset inside the object (or, top bit set, inside the script instance).
class TypeTreeBuilder {
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    TypeTreeBuilder(uint32_t flags, TypeTree& tree, const void* object, size_t objectSize)
        : m_Flags(flags), m_Tree(&tree), m_Object(static_cast<const uint8_t*>(object)), m_ObjectSize(objectSize) {}
    void SetScriptInstance(const void* instance, size_t size) {
        m_ScriptInstance = static_cast<const uint8_t*>(instance);
        m_ScriptInstanceSize = size;
    }

    uint32_t GetFlags() const { return m_Flags; }
    TypeTree& GetTree() { return *m_Tree; }

    void BeginNode(const char* name, const char* type, const void* address, uint32_t meta);
    void EndNode();
    void BeginArrayNode(const char* name, const char* type, const void* countAddress, uint32_t meta);
    void EndArrayNode();
    void SetVersion(int version);
    void SetByteSize(int32_t size);
    void Align();
    bool IsVersionAtMost(int) const { return false; }
    // The current node; end before the root is begun and after it is closed.
    TypeTreeIterator Current() const;

    // The root of an object: ("Base", class name).
    template <typename T>
    void TransferRoot(T& data, const char* typeName) {
        BeginNode("Base", typeName, &data, 0);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }

    template <typename T>
    void Transfer(T& data, const char* name, uint32_t meta = 0) {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), meta);
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char* type, uint32_t meta = 0) {
        BeginNode(name, type, &data, meta);
        if constexpr (SerializeTraits<T>::kIsBasic) {
            SetByteSize(static_cast<int32_t>(sizeof(T)));
        } else {
            SerializeTraits<T>::Transfer(data, *this);
        }
        EndNode();
    }

    // Elements and pairs come from one temporary: their offsets are not recorded.
    template <typename C>
    void TransferArray(C&) {
        using Element = typename ArrayContainer<C>::Element;
        BeginArrayNode("Array", "Array", nullptr, 0);
        Element element{};
        Transfer(element, "data");
        EndArrayNode();
    }
    template <typename S>
    void TransferString(S&) {
        BeginArrayNode("Array", "Array", nullptr, 0x1);
        char c = 0;
        Transfer(c, "data");
        EndArrayNode();
        Align();
    }
    template <typename M>
    void TransferMap(M&) {
        BeginArrayNode("Array", "Array", nullptr, 0);
        std::pair<typename M::key_type, typename M::mapped_type> pair{};
        Transfer(pair, "data");
        EndArrayNode();
    }
    void TransferPPtr(int32_t& instanceID);
    void TransferTypeless(int32_t* count, const char* name, uint32_t meta = 0);
    void TransferTypelessBytes(int32_t, const void*) {}

private:
    uint32_t m_Flags;
    TypeTree* m_Tree;
    const uint8_t* m_Object;
    size_t m_ObjectSize;
    const uint8_t* m_ScriptInstance = nullptr;
    size_t m_ScriptInstanceSize = 0;
    int64_t m_Current = -1; // node index, -1 = none
    int32_t m_NextIndex = 0;
};
