#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/EqualityComparer.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/IEnumerable.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/KeyValuePair.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"

#include <cstdint>

namespace System::Collections::Generic {

[[noreturn]] void RaiseKeyNotFound();
[[noreturn]] void RaiseDuplicateKey();
// A prime of at least `minimum` for the bucket count.
int32_t HashPrimeAtLeast(int32_t minimum);

// A hash table from K to V on the collector's heap. Entries are appended to one array and chained per
// bucket; removed entries go to a free list that the next additions reuse, so enumeration follows the
// insertion order for as long as nothing is removed. Equality is the comparer's (the default: see
// DefaultEquals); null keys raise ArgumentNullException.
template <class K, class V>
class Dictionary final : public Object, public IEnumerable<KeyValuePair<K, V>> {
    SCRIPT_GENERIC_OBJECT(Dictionary, Object)

public:
    using Pair = KeyValuePair<K, V>;

    Dictionary() = default;
    explicit Dictionary(int32_t capacity, IEqualityComparer<K>* comparer = nullptr) : m_Comparer(comparer) {
        if (capacity < 0) {
            RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
        }
        if (capacity > 0) {
            Initialize(capacity);
        }
    }
    explicit Dictionary(IEqualityComparer<K>* comparer) : m_Comparer(comparer) {}

    int32_t get_Count() const { return m_Count - m_FreeCount; }
    IEqualityComparer<K>* get_Comparer() { return m_Comparer ? m_Comparer : EqualityComparer<K>::get_Default(); }

    // Raises KeyNotFoundException for a missing key.
    V get_Item(K key) {
        int32_t entry = FindEntry(key);
        if (entry < 0) {
            RaiseKeyNotFound();
        }
        return m_Entries->Data()[entry].value;
    }
    // Adds or replaces.
    void set_Item(K key, V value) { Insert(key, value, false); }
    // Raises ArgumentException when the key is there already.
    void Add(K key, V value) { Insert(key, value, true); }
    bool TryAdd(K key, V value) {
        if (FindEntry(key) >= 0) {
            return false;
        }
        Insert(key, value, true);
        return true;
    }
    bool ContainsKey(K key) { return FindEntry(key) >= 0; }
    bool ContainsValue(V value) {
        for (int32_t i = 0; i < m_Count; ++i) {
            Entry& entry = m_Entries->Data()[i];
            if (entry.hashCode >= 0 && DefaultEquals<V>(entry.value, value)) {
                return true;
            }
        }
        return false;
    }
    // The value and true, or the default of V and false.
    bool TryGetValue(K key, V& value) {
        int32_t entry = FindEntry(key);
        value = entry < 0 ? V{} : m_Entries->Data()[entry].value;
        return entry >= 0;
    }
    bool Remove(K key) {
        CheckKey(key);
        if (m_Buckets == nullptr) {
            return false;
        }
        int32_t hash = Hash(key);
        int32_t bucket = hash % static_cast<int32_t>(m_Buckets->GetLength());
        int32_t previous = -1;
        for (int32_t i = m_Buckets->Data()[bucket] - 1; i >= 0; previous = i, i = m_Entries->Data()[i].next) {
            Entry& entry = m_Entries->Data()[i];
            if (entry.hashCode != hash || !KeysEqual(entry.key, key)) {
                continue;
            }
            if (previous < 0) {
                m_Buckets->Data()[bucket] = entry.next + 1;
            } else {
                m_Entries->Data()[previous].next = entry.next;
            }
            entry = Entry{};
            entry.hashCode = -1;
            entry.next = m_FreeList;
            m_FreeList = i;
            ++m_FreeCount;
            ++m_Version;
            return true;
        }
        return false;
    }
    void Clear() {
        if (m_Count > 0) {
            for (size_t i = 0; i < m_Buckets->GetLength(); ++i) {
                m_Buckets->Data()[i] = 0;
            }
            for (int32_t i = 0; i < m_Count; ++i) {
                m_Entries->Data()[i] = Entry{};
            }
            m_Count = 0;
            m_FreeList = -1;
            m_FreeCount = 0;
        }
        ++m_Version;
    }

    // Snapshots of the keys and the values in enumeration order.
    List<K>* get_Keys() {
        auto* keys = new List<K>(get_Count());
        for (int32_t i = 0; i < m_Count; ++i) {
            if (m_Entries->Data()[i].hashCode >= 0) {
                keys->Add(m_Entries->Data()[i].key);
            }
        }
        return keys;
    }
    List<V>* get_Values() {
        auto* values = new List<V>(get_Count());
        for (int32_t i = 0; i < m_Count; ++i) {
            if (m_Entries->Data()[i].hashCode >= 0) {
                values->Add(m_Entries->Data()[i].value);
            }
        }
        return values;
    }

    // One slot of the entry array; hashCode -1 marks a free slot.
    struct Entry {
        int32_t hashCode = -1;
        int32_t next = -1; // next entry of the same bucket, or of the free list
        K key{};
        V value{};

        static ScriptClass* RegisterScriptClass() {
            return ScriptGenericInstanceBuilder<Entry, K, V>("System.Collections.Generic", "Dictionary`2+Entry")
                .Field("hashCode", SCRIPT_FIELD(Entry, hashCode), ScriptFieldFlags::kPrivate)
                .Field("next", SCRIPT_FIELD(Entry, next), ScriptFieldFlags::kPrivate)
                .Field("key", SCRIPT_FIELD(Entry, key), ScriptFieldFlags::kPrivate)
                .Field("value", SCRIPT_FIELD(Entry, value), ScriptFieldFlags::kPrivate)
                .Get();
        }
    };

    // Entries in array order; a change of the dictionary makes the next MoveNext raise.
    class Enumerator final : public EnumeratorBase<Pair> {
        SCRIPT_GENERIC_OBJECT(Enumerator, Object)

    public:
        explicit Enumerator(Dictionary* owner) : m_Owner(owner), m_Version(owner->m_Version) {}
        bool MoveNext() override {
            if (m_Version != m_Owner->m_Version) {
                RaiseCollectionModified();
            }
            while (m_Index < m_Owner->m_Count) {
                Entry& entry = m_Owner->m_Entries->Data()[m_Index++];
                if (entry.hashCode >= 0) {
                    m_Current = Pair{entry.key, entry.value};
                    return true;
                }
            }
            m_Current = Pair{};
            return false;
        }
        Pair Current() override { return m_Current; }

        static ScriptClass* RegisterScriptClass() {
            return ScriptGenericInstanceBuilder<Enumerator, K, V>("System.Collections.Generic",
                                                                  "Dictionary`2+Enumerator")
                .Implements(IEnumerator<Pair>::StaticClass())
                .Field("dictionary", SCRIPT_FIELD(Enumerator, m_Owner), ScriptFieldFlags::kPrivate)
                .Field("current", SCRIPT_FIELD(Enumerator, m_Current), ScriptFieldFlags::kPrivate)
                .Get();
        }

        Dictionary* m_Owner;
        int32_t m_Index = 0;
        int32_t m_Version;
        Pair m_Current{};
    };

    Enumerator* GetEnumerator() override { return new Enumerator(this); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<Dictionary, K, V>("System.Collections.Generic", "Dictionary`2")
            .Implements(IEnumerable<Pair>::StaticClass())
            .Field("buckets", SCRIPT_FIELD(Dictionary, m_Buckets), ScriptFieldFlags::kPrivate)
            .Field("entries", SCRIPT_FIELD(Dictionary, m_Entries), ScriptFieldFlags::kPrivate)
            .Field("count", SCRIPT_FIELD(Dictionary, m_Count), ScriptFieldFlags::kPrivate)
            .Field("version", SCRIPT_FIELD(Dictionary, m_Version), ScriptFieldFlags::kPrivate)
            .Field("freeList", SCRIPT_FIELD(Dictionary, m_FreeList), ScriptFieldFlags::kPrivate)
            .Field("freeCount", SCRIPT_FIELD(Dictionary, m_FreeCount), ScriptFieldFlags::kPrivate)
            .Field("comparer", SCRIPT_FIELD(Dictionary, m_Comparer), ScriptFieldFlags::kPrivate)
            .Get();
    }

    ArrayOf<int32_t>* m_Buckets = nullptr; // entry index + 1 per bucket, 0 for none; null until the first add
    ArrayOf<Entry>* m_Entries = nullptr;
    int32_t m_Count = 0; // entry slots used so far, free ones included
    int32_t m_Version = 0;
    int32_t m_FreeList = -1;
    int32_t m_FreeCount = 0;
    IEqualityComparer<K>* m_Comparer = nullptr; // null: the default equality

private:
    void CheckKey(const K& key) {
        if constexpr (ScriptReference<K>) {
            if (key == nullptr) {
                ScriptRaise(ScriptArgumentNullException("key"));
            }
        }
    }
    int32_t Hash(const K& key) {
        int32_t hash = m_Comparer ? m_Comparer->GetHashCode(key) : DefaultHash<K>(key);
        return hash & 0x7FFFFFFF;
    }
    bool KeysEqual(const K& a, const K& b) { return m_Comparer ? m_Comparer->Equals(a, b) : DefaultEquals<K>(a, b); }
    int32_t FindEntry(const K& key) {
        CheckKey(key);
        if (m_Buckets == nullptr) {
            return -1;
        }
        int32_t hash = Hash(key);
        int32_t bucket = hash % static_cast<int32_t>(m_Buckets->GetLength());
        for (int32_t i = m_Buckets->Data()[bucket] - 1; i >= 0; i = m_Entries->Data()[i].next) {
            if (m_Entries->Data()[i].hashCode == hash && KeysEqual(m_Entries->Data()[i].key, key)) {
                return i;
            }
        }
        return -1;
    }
    void Initialize(int32_t capacity) {
        int32_t size = HashPrimeAtLeast(capacity);
        m_Buckets = ArrayOf<int32_t>::New(size);
        m_Entries = ArrayOf<Entry>::New(size);
        m_FreeList = -1;
    }
    void Insert(const K& key, const V& value, bool add) {
        int32_t existing = FindEntry(key);
        if (existing >= 0) {
            if (add) {
                RaiseDuplicateKey();
            }
            m_Entries->Data()[existing].value = value;
            ++m_Version;
            return;
        }
        if (m_Buckets == nullptr) {
            Initialize(3);
        }
        int32_t hash = Hash(key);
        int32_t index;
        if (m_FreeCount > 0) {
            index = m_FreeList;
            m_FreeList = m_Entries->Data()[index].next;
            --m_FreeCount;
        } else {
            if (m_Count == static_cast<int32_t>(m_Entries->GetLength())) {
                Resize();
            }
            index = m_Count++;
        }
        int32_t bucket = hash % static_cast<int32_t>(m_Buckets->GetLength());
        Entry& entry = m_Entries->Data()[index];
        entry.hashCode = hash;
        entry.next = m_Buckets->Data()[bucket] - 1;
        entry.key = key;
        entry.value = value;
        m_Buckets->Data()[bucket] = index + 1;
        ++m_Version;
    }
    void Resize() {
        int32_t size = HashPrimeAtLeast(m_Count * 2);
        auto* buckets = ArrayOf<int32_t>::New(size);
        auto* entries = ArrayOf<Entry>::New(size);
        for (int32_t i = 0; i < m_Count; ++i) {
            entries->Data()[i] = m_Entries->Data()[i];
            if (entries->Data()[i].hashCode >= 0) {
                int32_t bucket = entries->Data()[i].hashCode % size;
                entries->Data()[i].next = buckets->Data()[bucket] - 1;
                buckets->Data()[bucket] = i + 1;
            }
        }
        m_Buckets = buckets;
        m_Entries = entries;
    }
};

} // namespace System::Collections::Generic
