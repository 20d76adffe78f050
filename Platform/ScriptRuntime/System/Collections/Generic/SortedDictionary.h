#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/ArraySort.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/KeyValuePair.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"

#include <cstdint>

namespace System::Collections::Generic {

// A table from K to V that enumerates in key order (the comparer's, or the default order). The entries
// are one List kept sorted: lookups are binary searches, additions and removals move the entries after
// the place, and the list's version makes an enumeration raise after a change. Null keys raise
// ArgumentNullException.
template <class K, class V>
class SortedDictionary final : public Object, public IEnumerable<KeyValuePair<K, V>> {
    SCRIPT_GENERIC_OBJECT(SortedDictionary, Object)

public:
    using Pair = KeyValuePair<K, V>;

    SortedDictionary() : m_Entries(new List<Pair>()) {}
    // Null: the default order.
    explicit SortedDictionary(IComparer<K>* comparer) : m_Entries(new List<Pair>()), m_Comparer(comparer) {}

    int32_t get_Count() const { return m_Entries->get_Count(); }
    IComparer<K>* get_Comparer() { return m_Comparer ? m_Comparer : Comparer<K>::get_Default(); }

    // Raises KeyNotFoundException for a missing key.
    V get_Item(K key) {
        int32_t index = Find(key);
        if (index < 0) {
            RaiseKeyNotFound();
        }
        return (*m_Entries)[index].value;
    }
    // Adds or replaces.
    void set_Item(K key, V value) { Insert(key, value, false); }
    // Raises ArgumentException when the key is there already.
    void Add(K key, V value) { Insert(key, value, true); }
    bool ContainsKey(K key) { return Find(key) >= 0; }
    bool ContainsValue(V value) {
        for (int32_t i = 0; i < get_Count(); ++i) {
            if (DefaultEquals<V>((*m_Entries)[i].value, value)) {
                return true;
            }
        }
        return false;
    }
    // The value and true, or the default of V and false.
    bool TryGetValue(K key, V& value) {
        int32_t index = Find(key);
        value = index < 0 ? V{} : (*m_Entries)[index].value;
        return index >= 0;
    }
    bool Remove(K key) {
        int32_t index = Find(key);
        if (index < 0) {
            return false;
        }
        m_Entries->RemoveAt(index);
        return true;
    }
    void Clear() { m_Entries->Clear(); }

    // Snapshots of the keys and the values in key order.
    List<K>* get_Keys() {
        auto* keys = new List<K>(get_Count());
        for (int32_t i = 0; i < get_Count(); ++i) {
            keys->Add((*m_Entries)[i].key);
        }
        return keys;
    }
    List<V>* get_Values() {
        auto* values = new List<V>(get_Count());
        for (int32_t i = 0; i < get_Count(); ++i) {
            values->Add((*m_Entries)[i].value);
        }
        return values;
    }

    IEnumerator<Pair>* GetEnumerator() override { return m_Entries->GetEnumerator(); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<SortedDictionary, K, V>("System.Collections.Generic", "SortedDictionary`2")
            .Implements(IEnumerable<Pair>::StaticClass())
            .Field("_entries", SCRIPT_FIELD(SortedDictionary, m_Entries), ScriptFieldFlags::kPrivate)
            .Field("_comparer", SCRIPT_FIELD(SortedDictionary, m_Comparer), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    // The first index whose key does not sort before `key`.
    int32_t LowerBound(const K& key) {
        if constexpr (ScriptReference<K>) {
            if (key == nullptr) {
                ScriptRaise(ScriptArgumentNullException("key"));
            }
        }
        auto compare = ScriptOrder<K>(m_Comparer);
        int32_t low = 0;
        int32_t high = get_Count();
        while (low < high) {
            int32_t middle = low + (high - low) / 2;
            if (compare((*m_Entries)[middle].key, key) < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }
    // The index of `key`, or -1.
    int32_t Find(const K& key) {
        int32_t index = LowerBound(key);
        bool found = index < get_Count() && ScriptOrder<K>(m_Comparer)((*m_Entries)[index].key, key) == 0;
        return found ? index : -1;
    }
    void Insert(const K& key, const V& value, bool add) {
        int32_t index = LowerBound(key);
        if (index < get_Count() && ScriptOrder<K>(m_Comparer)((*m_Entries)[index].key, key) == 0) {
            if (add) {
                RaiseDuplicateKey();
            }
            m_Entries->set_Item(index, Pair{key, value});
            return;
        }
        m_Entries->Insert(index, Pair{key, value});
    }

    List<Pair>* m_Entries;              // sorted by key, never null
    IComparer<K>* m_Comparer = nullptr; // null: the default order
};

} // namespace System::Collections::Generic
