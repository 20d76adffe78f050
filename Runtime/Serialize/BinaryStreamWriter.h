#pragma once

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/FileReferenceTranslation.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>
#include <utility>

// Writes the visited fields in visiting order, in the machine's byte order.
class BinaryStreamWriter {
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;

    explicit BinaryStreamWriter(uint32_t flags) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    CachedWriter& GetCachedWriter() { return m_Writer; }

    template <typename T>
    void Transfer(T& data, const char*, uint32_t = 0) {
        if constexpr (SerializeTraits<T>::kIsBasic) {
            if constexpr (std::is_same_v<T, bool>) {
                m_Writer.Write(static_cast<uint8_t>(data ? 1 : 0));
            } else {
                m_Writer.Write(data);
            }
        } else {
            SerializeTraits<T>::Transfer(data, *this);
        }
    }
    // The type name matters to the type-tree kinds only.
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t meta = 0) {
        Transfer(data, name, meta);
    }
    void Align() { m_Writer.Align4(); }
    void SetVersion(int) {}
    bool IsVersionAtMost(int) const { return false; }

    template <typename C>
    void TransferArray(C& data) {
        auto count = static_cast<int32_t>(ArrayContainer<C>::Size(data));
        m_Writer.Write(count);
        auto* elements = ArrayContainer<C>::Data(data);
        for (int32_t i = 0; i < count; ++i) {
            Transfer(elements[i], "data");
        }
    }
    template <typename S>
    void TransferString(S& data) {
        auto length = static_cast<int32_t>(data.size());
        m_Writer.Write(length);
        for (char c : data) {
            m_Writer.Write(c);
        }
        Align();
    }
    template <typename M>
    void TransferMap(M& data) {
        m_Writer.Write(static_cast<int32_t>(data.size()));
        for (auto& entry : data) {
            std::pair<typename M::key_type, typename M::mapped_type> pair(entry.first, entry.second);
            Transfer(pair.first, "first");
            Transfer(pair.second, "second");
        }
    }
    void TransferPPtr(int32_t& instanceID) {
        int32_t fileID = instanceID;
        int64_t pathID = 0;
        if ((m_Flags & TransferFlags::FileReferences) != 0) {
            ConvertInstanceIDToFileReference(instanceID, fileID, pathID);
        }
        m_Writer.Write(fileID);
        m_Writer.Write(pathID);
    }
    void TransferTypeless(int32_t* count, const char*, uint32_t = 0) { m_Writer.Write(*count); }
    void TransferTypelessBytes(int32_t count, const void* source) {
        if (count > 0 && source != nullptr) {
            m_Writer.WriteBytes(source, static_cast<uint64_t>(count));
        }
        Align();
    }

private:
    uint32_t m_Flags;
    CachedWriter m_Writer;
};
