#pragma once

#include "Platform/ScriptRuntime/System/Collections/ICollection.h"

namespace System::Collections {

// One key and its value, as the non-generic dictionaries hand them out.
struct DictionaryEntry {
    Object* _key = nullptr;
    Object* _value = nullptr;

    Object* get_Key() const { return _key; }
    Object* get_Value() const { return _value; }
};

// Steps through a dictionary; Current is the boxed DictionaryEntry.
class IDictionaryEnumerator : public virtual IEnumerator {
    SCRIPT_INTERFACE(IDictionaryEnumerator)

public:
    virtual Object* get_Key() = 0;
    virtual Object* get_Value() = 0;
    virtual DictionaryEntry get_Entry() = 0;
};

// A table from object keys to object values.
class IDictionary : public virtual ICollection {
    SCRIPT_INTERFACE(IDictionary)

public:
    // Null for a missing key.
    virtual Object* get_Item(Object* key) = 0;
    // Adds or replaces.
    virtual void set_Item(Object* key, Object* value) = 0;
    virtual ICollection* get_Keys() = 0;
    virtual ICollection* get_Values() = 0;
    // Raises ArgumentException when the key is there already.
    virtual void Add(Object* key, Object* value) = 0;
    virtual void Clear() = 0;
    virtual bool Contains(Object* key) = 0;
    virtual void Remove(Object* key) = 0;
    virtual bool get_IsFixedSize() = 0;
    virtual bool get_IsReadOnly() = 0;
    IDictionaryEnumerator* GetEnumerator() override = 0;
};

} // namespace System::Collections
