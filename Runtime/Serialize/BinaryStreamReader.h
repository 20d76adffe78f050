#pragma once

#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileReferenceTranslation.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

// The two stream readers share everything but the byte order of multi-byte values.
template <class Derived, bool kSwap>
class BasicBinaryStreamReader {
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    BasicBinaryStreamReader(uint32_t flags, MemoryLabel label) : m_Flags(flags), m_Label(label) {}

    uint32_t GetFlags() const { return m_Flags; }
    // Whether multi-byte values come back reversed (routines that store bytes as words undo it).
    bool ReadsSwappedBytes() const { return kSwap; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    CachedReader& GetCachedReader() { return m_Reader; }

    template <typename T>
    void Transfer(T& data, const char*, uint32_t = 0) {
        if constexpr (SerializeTraits<T>::kIsBasic) {
            ReadBasic(data);
        } else {
            SerializeTraits<T>::Transfer(data, static_cast<Derived&>(*this));
        }
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t meta = 0) {
        Transfer(data, name, meta);
    }
    void Align() { m_Reader.Align4(); }
    void SetVersion(int) {}
    bool IsVersionAtMost(int) const { return false; }

    template <typename T>
    void ReadBasic(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t byte;
            m_Reader.Read(byte);
            value = byte != 0;
        } else {
            m_Reader.Read(value);
            if constexpr (kSwap && sizeof(T) > 1) {
                value = ByteReversed(value);
            }
        }
    }
    // Bulk copy of a byte run.
    void ReadBytes(void* dest, uint64_t count) { m_Reader.ReadBlockwise(dest, count); }

    template <typename C>
    void TransferArray(C& data) {
        using Element = typename ArrayContainer<C>::Element;
        int32_t count;
        ReadBasic(count);
        // A damaged count must not size the container beyond what the stream can hold.
        if (!m_Reader.CheckCount(count, SerializeTraits<Element>::kMinStoredSize)) {
            count = 0;
        }
        ArrayContainer<C>::Resize(data, static_cast<size_t>(count), m_Label);
        Element* elements = ArrayContainer<C>::Data(data);
        if constexpr (!kSwap && IsBulkCopyElement<Element>()) {
            if (count > 0) {
                ReadBytes(elements, uint64_t(count) * sizeof(Element));
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                Transfer(elements[i], "data");
            }
        }
    }
    template <typename S>
    void TransferString(S& data) {
        int32_t length;
        ReadBasic(length);
        if (!m_Reader.CheckCount(length, 1)) {
            length = 0;
        }
        data.resize(static_cast<size_t>(length));
        if constexpr (kSwap) {
            for (int32_t i = 0; i < length; ++i) {
                m_Reader.Read(data[i]);
            }
        } else if (length > 0) {
            ReadBytes(data.data(), static_cast<uint64_t>(length));
        }
        Align();
    }
    template <typename M>
    void TransferMap(M& data) {
        using Pair = std::pair<typename M::key_type, typename M::mapped_type>;
        int32_t count;
        ReadBasic(count);
        if (!m_Reader.CheckCount(count, SerializeTraits<Pair>::kMinStoredSize)) {
            count = 0;
        }
        data.clear();
        for (int32_t i = 0; i < count; ++i) {
            Pair pair;
            Transfer(pair.first, "first");
            Transfer(pair.second, "second");
            data.insert(std::move(pair));
        }
    }
    void TransferPPtr(int32_t& instanceID) {
        int32_t fileID;
        int64_t pathID;
        ReadBasic(fileID);
        ReadBasic(pathID);
        if ((m_Flags & TransferFlags::FileReferences) != 0) {
            instanceID = ConvertFileReferenceToInstanceID(fileID, pathID);
        } else {
            instanceID = fileID;
        }
    }
    void TransferTypeless(int32_t* count, const char*, uint32_t = 0) {
        ReadBasic(*count);
        if (!m_Reader.CheckCount(*count, 1)) {
            *count = 0;
        }
    }
    // Without a destination the bytes are skipped; aligned after in both cases.
    void TransferTypelessBytes(int32_t count, void* dest) {
        if (count > 0) {
            if (dest != nullptr) {
                ReadBytes(dest, static_cast<uint64_t>(count));
            } else {
                m_Reader.Skip(static_cast<uint64_t>(count));
            }
        }
        Align();
    }

private:
    uint32_t m_Flags;
    MemoryLabel m_Label; // given to arrays that have no storage yet
    CachedReader m_Reader;
};

class BinaryStreamReader : public BasicBinaryStreamReader<BinaryStreamReader, false> {
public:
    using BasicBinaryStreamReader::BasicBinaryStreamReader;
};
