#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"

#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"

#include <algorithm>
#include <cstdint>

namespace System::Collections {

Hashtable::Hashtable(int32_t capacity, float loadFactor) {
    if (capacity < 0) {
        Generic::RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
    }
    if (!(loadFactor >= 0.1f && loadFactor <= 1.0f)) {
        Generic::RaiseArgumentOutOfRange("loadFactor", "Load factor needs to be between 0.1 and 1.0.");
    }
    double room = std::min(static_cast<double>(capacity) / loadFactor, static_cast<double>(INT32_MAX / 2));
    m_Table = new Generic::Dictionary<Object*, Object*>(static_cast<int32_t>(room));
}

void Hashtable::CopyTo(Array* array, int32_t index) {
    CheckCopyTarget(array, index, get_Count());
    for (Generic::KeyValuePair<Object*, Object*> pair : *m_Table) {
        DictionaryEntry entry{pair.key, pair.value};
        StoreArrayElement(array, index++, ScriptClassOf<DictionaryEntry>()->Box(&entry));
    }
}

ICollection* Hashtable::get_Keys() {
    auto* keys = new ArrayList(get_Count());
    for (Generic::KeyValuePair<Object*, Object*> pair : *m_Table) {
        keys->Add(pair.key);
    }
    return keys;
}

ICollection* Hashtable::get_Values() {
    auto* values = new ArrayList(get_Count());
    for (Generic::KeyValuePair<Object*, Object*> pair : *m_Table) {
        values->Add(pair.value);
    }
    return values;
}

IDictionaryEnumerator* Hashtable::GetEnumerator() {
    return new HashtableEnumerator(m_Table);
}

bool HashtableEnumerator::MoveNext() {
    m_OnEntry = m_Entries->MoveNext();
    return m_OnEntry;
}

Object* HashtableEnumerator::get_Current() {
    DictionaryEntry entry = get_Entry();
    return ScriptClassOf<DictionaryEntry>()->Box(&entry);
}

DictionaryEntry HashtableEnumerator::get_Entry() {
    if (!m_OnEntry) {
        Generic::RaiseInvalidOperation("Enumeration has either not started or has already finished.");
    }
    Generic::KeyValuePair<Object*, Object*> pair = m_Entries->Current();
    return DictionaryEntry{pair.key, pair.value};
}

void HashtableEnumerator::Reset() {
    Generic::Dictionary<Object*, Object*>* table = m_Entries->m_Owner;
    if (m_Entries->m_Version != table->m_Version) {
        Generic::RaiseCollectionModified();
    }
    m_Entries = table->GetEnumerator();
    m_OnEntry = false;
}

} // namespace System::Collections
