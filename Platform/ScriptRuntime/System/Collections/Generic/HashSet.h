#pragma once

#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/YieldIterator.h"

namespace System::Collections::Generic {

// A set of distinct values of T, kept as the keys of a dictionary (same hashing, same order rules).
template <class T>
class HashSet final : public Object, public IEnumerable<T> {
    SCRIPT_GENERIC_OBJECT(HashSet, Object)

public:
    HashSet() : m_Table(new Dictionary<T, bool>()) {}
    explicit HashSet(IEqualityComparer<T>* comparer) : m_Table(new Dictionary<T, bool>(comparer)) {}
    explicit HashSet(IEnumerable<T>* items) : HashSet() { UnionWith(items); }

    int32_t get_Count() const { return m_Table->get_Count(); }
    // False when the value was there already.
    bool Add(T item) { return m_Table->TryAdd(item, true); }
    bool Remove(T item) { return m_Table->Remove(item); }
    bool Contains(T item) { return m_Table->ContainsKey(item); }
    void Clear() { m_Table->Clear(); }
    void UnionWith(IEnumerable<T>* items) {
        for (T item : *ScriptNullCheckArgument(items)) {
            Add(item);
        }
    }
    void ExceptWith(IEnumerable<T>* items) {
        for (T item : *ScriptNullCheckArgument(items)) {
            Remove(item);
        }
    }

    IEnumerator<T>* GetEnumerator() override { return Enumerate(m_Table); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<HashSet, T>("System.Collections.Generic", "HashSet`1")
            .Implements(IEnumerable<T>::StaticClass())
            .Field("table", SCRIPT_FIELD(HashSet, m_Table), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    static IEnumerable<T>* ScriptNullCheckArgument(IEnumerable<T>* items) {
        if (items == nullptr) {
            ScriptRaise(ScriptArgumentNullException("other"));
        }
        return items;
    }
    static Yield<T> Enumerate(Dictionary<T, bool>* table) {
        for (KeyValuePair<T, bool> entry : *table) {
            co_yield entry.key;
        }
    }

    Dictionary<T, bool>* m_Table;
};

} // namespace System::Collections::Generic
