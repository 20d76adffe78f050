#pragma once

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// Whether a stored value may contain object references: not basic values and strings.
template <typename T>
constexpr bool MayHoldReferences() {
    if constexpr (SerializeTraits<T>::kIsBasic) {
        return false;
    } else {
        return !IsEngineString<T>::value;
    }
}

// Maps one visited reference to its new instance ID.
class GenerateIDFunctor {
public:
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

// Hands every object reference of an object to a functor and, with write-back, stores the answer.
// Meta flags of enclosing fields accumulate (OR) on a stack while their fields are visited.
class ReferenceRemapper {
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    ReferenceRemapper(uint32_t flags, bool writeBack) : m_Flags(flags), m_WriteBack(writeBack) {
        m_MetaStack.reserve(4);
        m_MetaStack.push_back(0);
    }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsWriteBack() const { return m_WriteBack; }
    uint32_t GetCurrentMetaFlags() const { return m_CurrentMeta; }

    void PushMetaFlag(uint32_t meta) {
        m_CurrentMeta |= meta;
        m_MetaStack.push_back(static_cast<int32_t>(m_CurrentMeta));
    }
    void PopMetaFlag() {
        m_MetaStack.pop_back();
        m_CurrentMeta = static_cast<uint32_t>(m_MetaStack.back());
    }

    template <typename T>
    void Transfer(T& data, const char*, uint32_t meta = 0) {
        if constexpr (!SerializeTraits<T>::kIsBasic) {
            if (meta != 0) {
                PushMetaFlag(meta);
            }
            SerializeTraits<T>::Transfer(data, *this);
            if (meta != 0) {
                PopMetaFlag();
            }
        }
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t meta = 0) {
        Transfer(data, name, meta);
    }
    void Align() {}
    void SetVersion(int) {}
    bool IsVersionAtMost(int) const { return false; }

    // Arrays of basic values and strings hold no references and are not visited.
    template <typename C>
    void TransferArray(C& data) {
        using Element = typename ArrayContainer<C>::Element;
        if constexpr (MayHoldReferences<Element>()) {
            auto* elements = ArrayContainer<C>::Data(data);
            for (size_t i = 0, n = ArrayContainer<C>::Size(data); i < n; ++i) {
                Transfer(elements[i], "data");
            }
        }
    }
    template <typename S>
    void TransferString(S&) {}
    template <typename M>
    void TransferMap(M& data) {
        using Key = typename M::key_type;
        if constexpr (!MayHoldReferences<Key>()) {
            for (auto& entry : data) {
                Transfer(entry.second, "second");
            }
        } else if (!m_WriteBack) {
            for (auto& entry : data) {
                Key key = entry.first;
                Transfer(key, "first");
                Transfer(entry.second, "second");
            }
        } else {
            // A changed key changes the pair's place: every pair is taken out, remapped and put back.
            // In a map, a key remapped onto one already present keeps the earlier pair.
            M remapped(data.key_comp(), data.get_allocator());
            while (!data.empty()) {
                auto node = data.extract(data.begin());
                Transfer(node.key(), "first");
                Transfer(node.mapped(), "second");
                remapped.insert(std::move(node));
            }
            data.swap(remapped);
        }
    }
    void TransferPPtr(int32_t& instanceID) {
        int32_t remapped = m_Functor->GenerateInstanceID(instanceID, m_CurrentMeta);
        if (m_WriteBack) {
            instanceID = remapped;
        }
    }
    void TransferTypeless(int32_t*, const char*, uint32_t = 0) {}
    void TransferTypelessBytes(int32_t, void*) {}

private:
    uint32_t m_Flags;
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<int32_t> m_MetaStack{kMemSerialization};
    uint32_t m_CurrentMeta = 0;
    bool m_WriteBack;
};
