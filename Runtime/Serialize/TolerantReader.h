#pragma once

#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/ConverterRegistry.h"
#include "Runtime/Serialize/FileReferenceTranslation.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

class FieldRenameRegistry;

// Reads data whose layout is given by a stored type tree that may differ from the running routine:
// each visited field is looked up by name (or a former name) in the stored tree and read at its
// stored position; missing fields keep their values, other basic types go through a converter.
class TolerantReader {
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    TolerantReader();
    ~TolerantReader() = default;
    TolerantReader(const TolerantReader&) = delete;
    TolerantReader& operator=(const TolerantReader&) = delete;

    // Binds to the stored root of the object's data at [start, start + size); the caller then binds
    // the returned reader to the same range.
    CachedReader& Begin(const TypeTreeIterator& storedRoot, uint64_t start, uint64_t size, uint32_t flags,
                        MemoryLabel label);
    CachedReader& GetCachedReader() { return m_Reader; }
    uint32_t GetFlags() const { return m_Flags; }
    // Whether positioned reads reverse multi-byte values.
    bool ReadsSwappedBytes() const { return (m_Flags & TransferFlags::SwapByteOrder) != 0; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    // Consulted before the global registry; not owned, may be null.
    void SetRenameMap(const FieldRenameRegistry* renames) { m_Renames = renames; }

    // 0 not stored (nothing entered); 2 stored with the expected type (or any, when accepted), fixed
    // size and not aligned; 1 the same but variable or aligned; -1 stored with another type, the slot
    // (when given) holding the converter or null. Every non-zero result is closed by EndField.
    int BeginField(const char* name, const char* type, BasicValueConverter* slot, bool acceptAnyType);
    void EndField();
    // False when the array is not stored; otherwise count holds the stored count and EndArray follows.
    bool BeginArray(const char* name, const char* type, int32_t& count);
    void EndArray();
    bool DidReadLastField() const { return m_DidReadLastField; }
    // The elements of an array entered by BeginArray, in order. When the stored elements have a fixed
    // size each is placed by position and `element(i, true)` reads it inside the entered "data" field;
    // otherwise `element(i, false)` looks "data" up itself. Stops early once the reader has an error.
    template <typename ElementReader>
    void ReadArrayElements(int32_t count, const char* type, bool acceptAnyType, ElementReader element);

    void SetVersion(int version) { m_Frames.back().version = version; }
    bool IsVersion(int version) const { return m_Frames.back().node.Node().version == version; }
    bool IsVersionAtMost(int version) const { return m_Frames.back().node.Node().version <= version; }
    bool IsCurrentVersion() const { return m_Frames.back().node.Node().version == m_Frames.back().version; }
    void SetFieldTypeName(const char* name) { m_Frames.back().expectedType = name; }

    // Stored position and node of the current field.
    uint64_t CurrentPosition() const { return m_Frames.back().position; }
    const TypeTreeIterator& CurrentStoredNode() const { return m_Frames.back().node; }

    // A stored value at an absolute position, in the machine's byte order.
    template <typename T>
    void ReadValueAt(T& value, uint64_t position) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t byte;
            m_Reader.ReadAt(byte, position);
            value = byte != 0;
        } else {
            m_Reader.ReadAt(value, position);
            if constexpr (sizeof(T) > 1) {
                if ((m_Flags & TransferFlags::SwapByteOrder) != 0) {
                    value = ByteReversed(value);
                }
            }
        }
    }

    // The root of an object: ("Base", class name), any stored type accepted.
    template <typename T>
    void TransferRoot(T& data, const char* typeName) {
        BasicValueConverter converter = nullptr;
        if (BeginField("Base", typeName, &converter, true) == 0) {
            return;
        }
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }

    template <typename T>
    void Transfer(T& data, const char* name, uint32_t meta = 0) {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), meta);
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char* type, uint32_t = 0) {
        BasicValueConverter converter = nullptr;
        int result = BeginField(name, type, &converter, SerializeTraits<T>::kAcceptAnyStoredType);
        if (result == 0) {
            return;
        }
        if (result > 0) {
            ReadEntered(data);
        } else if (converter != nullptr) {
            converter(&data, *this);
        }
        EndField();
    }
    void Align() {}

    template <typename C>
    void TransferArray(C& data) {
        using Element = typename ArrayContainer<C>::Element;
        ReadArray<Element>(
            ArrayContainer<C>::Size(data), [&](size_t n) { ArrayContainer<C>::Resize(data, n, m_Label); },
            [&](size_t i) -> Element& { return ArrayContainer<C>::Data(data)[i]; });
    }
    template <typename S>
    void TransferString(S& data) {
        ReadArray<char>(
            data.size(), [&](size_t n) { data.resize(n); }, [&](size_t i) -> char& { return data.data()[i]; });
    }
    template <typename M>
    void TransferMap(M& data) {
        using Pair = std::pair<typename M::key_type, typename M::mapped_type>;
        std::vector<Pair> pairs(data.begin(), data.end());
        bool stored = ReadArray<Pair>(
            pairs.size(), [&](size_t n) { pairs.resize(n); }, [&](size_t i) -> Pair& { return pairs[i]; });
        if (stored) {
            data.clear();
            for (Pair& pair : pairs) {
                data.insert(std::move(pair));
            }
        }
    }
    void TransferPPtr(int32_t& instanceID) {
        bool fileReferences = (m_Flags & TransferFlags::FileReferences) != 0;
        int32_t fileID = fileReferences ? 0 : instanceID;
        int64_t pathID = 0;
        Transfer(fileID, "m_FileID");
        Transfer(pathID, "m_PathID");
        instanceID = fileReferences ? ConvertFileReferenceToInstanceID(fileID, pathID) : fileID;
    }
    void TransferTypeless(int32_t* count, const char* name, uint32_t = 0);
    void TransferTypelessBytes(int32_t count, void* dest);

private:
    struct Frame {
        TypeTreeIterator node;    // stored node of the field
        const char* expectedType; // what the routine asked for
        uint64_t position;        // stored position of the field's data
        int32_t version;          // declared by the routine, 1 until SetVersion
        TypeTreeIterator cursor;  // stored child at which the next lookup starts
        uint64_t cursorPosition;
    };
    struct ArrayState {
        int32_t count; // elements looked up so far
        int32_t cachedIndex;
        uint64_t cachedPosition; // of the last variable-size element reached
    };

    template <typename T>
    void ReadEntered(T& data) {
        if constexpr (SerializeTraits<T>::kIsBasic) {
            ReadValueAt(data, CurrentPosition());
        } else {
            SerializeTraits<T>::Transfer(data, *this);
        }
    }
    // Shared by arrays, strings and maps; false when the array is not stored.
    template <typename Element, typename Resize, typename At>
    bool ReadArray(size_t currentSize, Resize resize, At at);

    void PushFrame(const TypeTreeIterator& node, const char* type, uint64_t position);
    bool MatchesName(const TypeTreeIterator& child, const char* name, const char* parentType) const;
    // Position after one stored field; counts are checked against the bytes left.
    uint64_t SkipStoredField(const TypeTreeIterator& node, uint64_t position);
    static bool IsVariable(const TypeTreeNode& node);
    static uint64_t MinStoredSize(const TypeTreeIterator& node);
    // Moves the current "data" frame of a fixed-size array to an element.
    void PlaceElement(uint64_t position);

    uint32_t m_Flags = 0;
    MemoryLabel m_Label = kMemDefault;
    CachedReader m_Reader;
    TypeTreeIterator m_StoredRoot;
    uint64_t m_Start = 0;
    dynamic_array<Frame> m_Frames{kMemSerialization};
    dynamic_array<ArrayState> m_Arrays{kMemSerialization};
    bool m_DidReadLastField = false;
    const FieldRenameRegistry* m_Renames = nullptr;
};

template <typename Element, typename Resize, typename At>
bool TolerantReader::ReadArray(size_t currentSize, Resize resize, At at) {
    auto count = static_cast<int32_t>(currentSize);
    if (!BeginArray("Array", "Array", count)) {
        return false;
    }
    resize(static_cast<size_t>(count));
    ReadArrayElements(count, SerializeTraits<Element>::GetTypeString(), SerializeTraits<Element>::kAcceptAnyStoredType,
                      [&](int32_t i, bool entered) {
                          if (entered) {
                              ReadEntered(at(static_cast<size_t>(i)));
                          } else {
                              Transfer(at(static_cast<size_t>(i)), "data");
                          }
                      });
    EndArray();
    return true;
}

template <typename ElementReader>
void TolerantReader::ReadArrayElements(int32_t count, const char* type, bool acceptAnyType, ElementReader element) {
    if (count <= 0) {
        return;
    }
    int result = BeginField("data", type, nullptr, acceptAnyType);
    if (result == 0) {
        return;
    }
    uint64_t first = CurrentPosition();
    auto size = static_cast<uint64_t>(CurrentStoredNode().Node().byteSize);
    m_Arrays.back().count = 0;
    if (result == 2) {
        // Fixed-size elements: by position arithmetic, no lookup per element.
        for (int32_t i = 0; i < count; ++i) {
            PlaceElement(first + static_cast<uint64_t>(i) * size);
            element(i, true);
        }
        EndField();
    } else {
        EndField();
        for (int32_t i = 0; i < count && !m_Reader.HasError(); ++i) {
            element(i, false);
        }
    }
}
