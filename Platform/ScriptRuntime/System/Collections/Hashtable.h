#pragma once

#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"
#include "Platform/ScriptRuntime/System/Collections/IDictionary.h"

#include <cstdint>

namespace System::Collections {

// A hashed table from object keys to object values over Dictionary<Object*, Object*>: keys are equal by
// Object.Equals and hashed by Object.GetHashCode, entries enumerate in insertion order while nothing is
// removed, and a change makes the next MoveNext raise. Unlike the generic dictionary, reading a missing
// key gives null. Null keys raise ArgumentNullException.
class Hashtable final : public Object, public IDictionary {
    SCRIPT_OBJECT(Hashtable, Object)

public:
    Hashtable() : m_Table(new Generic::Dictionary<Object*, Object*>()) {}
    // The table always grows when full, so a load factor below 1 only asks for more room up front.
    // Raises ArgumentOutOfRangeException for a negative capacity or a load factor outside 0.1 to 1.0.
    Hashtable(int32_t capacity, float loadFactor);

    // Resets a table allocated without its constructor (creation by name).
    void Construct() { m_Table = new Generic::Dictionary<Object*, Object*>(); }

    int32_t get_Count() override { return m_Table->get_Count(); }
    bool get_IsSynchronized() override { return false; }
    Object* get_SyncRoot() override { return this; }
    // Copies boxed DictionaryEntry values.
    void CopyTo(Array* array, int32_t index) override;

    Object* get_Item(Object* key) override {
        Object* value = nullptr;
        m_Table->TryGetValue(key, value);
        return value;
    }
    void set_Item(Object* key, Object* value) override { m_Table->set_Item(key, value); }
    // Snapshots in enumeration order.
    ICollection* get_Keys() override;
    ICollection* get_Values() override;
    void Add(Object* key, Object* value) override { m_Table->Add(key, value); }
    void Clear() override { m_Table->Clear(); }
    bool Contains(Object* key) override { return m_Table->ContainsKey(key); }
    bool ContainsKey(Object* key) { return m_Table->ContainsKey(key); }
    bool ContainsValue(Object* value) { return m_Table->ContainsValue(value); }
    void Remove(Object* key) override { m_Table->Remove(key); }
    bool get_IsFixedSize() override { return false; }
    bool get_IsReadOnly() override { return false; }

    IDictionaryEnumerator* GetEnumerator() override;

private:
    Generic::Dictionary<Object*, Object*>* m_Table; // never null
};

// The enumerator of a Hashtable: the dictionary's own enumerator, with the entries as DictionaryEntry.
class HashtableEnumerator final : public Object, public IDictionaryEnumerator {
    SCRIPT_OBJECT(HashtableEnumerator, Object)

public:
    explicit HashtableEnumerator(Generic::Dictionary<Object*, Object*>* table) : m_Entries(table->GetEnumerator()) {}

    bool MoveNext() override;
    // The boxed DictionaryEntry; InvalidOperationException before the first or after the last MoveNext.
    Object* get_Current() override;
    void Reset() override;
    Object* get_Key() override { return get_Entry()._key; }
    Object* get_Value() override { return get_Entry()._value; }
    DictionaryEntry get_Entry() override;

private:
    Generic::Dictionary<Object*, Object*>::Enumerator* m_Entries;
    bool m_OnEntry = false; // MoveNext last answered true
};

} // namespace System::Collections
