#pragma once

// Helpers shared by the script field handlers of the transfer kinds (ScriptFieldTransfers.cpp and
// ScriptValueObjectTransfers.cpp); nothing outside them uses these.

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Vela/SerializationCommands.h"

#include <cstdint>
#include <type_traits>

namespace ScriptFieldTransfers {

template <class T>
T& FieldAt(const CommandExecutionContext& context, const SerializationCommandData& data) {
    return *static_cast<T*>(ScriptFieldAddress(context, data));
}

// What a type tree records as a field's place: null when it describes types alone (no holder).
inline const void* TypeTreeFieldAddress(const CommandExecutionContext& context, const SerializationCommandData& data) {
    return context.holderAddress != nullptr ? ScriptFieldAddress(context, data) : nullptr;
}

template <class Reader>
constexpr bool kIsSwapped = std::is_same_v<Reader, SwappedBinaryStreamReader>;

// A stored element count of a stream reader. A count the remaining bytes cannot hold is refused: the
// reader's error is raised and it is put past its end, so the field keeps what it had and every later
// read gives zeros. After an earlier error the count reads 0 and is taken as such.
template <class Reader>
bool ReadElementCount(Reader& reader, int32_t& count, uint64_t minElementSize) {
    CachedReader& cached = reader.GetCachedReader();
    bool hadError = cached.HasError();
    reader.ReadBasic(count);
    if (hadError || cached.HasError()) {
        count = 0;
        return true;
    }
    if (!cached.CheckCount(count, minElementSize)) {
        cached.Exhaust();
        count = 0;
        return false;
    }
    return true;
}

// Whether a tolerant read of one array raised the reader's error itself (a refused count): its result is
// then dropped and the field keeps what it had.
class ScopedNewReadError {
public:
    explicit ScopedNewReadError(CachedReader& reader) : m_Reader(reader), m_HadError(reader.HasError()) {}
    bool Raised() const { return !m_HadError && m_Reader.HasError(); }

private:
    CachedReader& m_Reader;
    bool m_HadError;
};

// Pushes a field's meta flags for the visit of the field and its contents, when it has any.
class ScopedRemapMetaFlags {
public:
    ScopedRemapMetaFlags(ReferenceRemapper& remapper, uint32_t metaFlags)
        : m_Remapper(metaFlags != 0 ? &remapper : nullptr) {
        if (m_Remapper != nullptr) {
            m_Remapper->PushMetaFlag(metaFlags);
        }
    }
    ~ScopedRemapMetaFlags() {
        if (m_Remapper != nullptr) {
            m_Remapper->PopMetaFlag();
        }
    }
    ScopedRemapMetaFlags(const ScopedRemapMetaFlags&) = delete;
    ScopedRemapMetaFlags& operator=(const ScopedRemapMetaFlags&) = delete;

private:
    ReferenceRemapper* m_Remapper;
};

} // namespace ScriptFieldTransfers
