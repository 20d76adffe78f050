#pragma once

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Collections/IList.h"

#include <cstdint>

namespace System::Collections {

// A growable list of objects: the non-generic face of List<Object*>, whose storage, versioning and
// enumerator it shares (a change of the list makes the next MoveNext raise InvalidOperationException).
class ArrayList final : public Object, public IList {
    SCRIPT_OBJECT(ArrayList, Object)

public:
    ArrayList() : m_List(new Generic::List<Object*>()) {}
    // Raises ArgumentOutOfRangeException for a negative capacity.
    explicit ArrayList(int32_t capacity) : m_List(new Generic::List<Object*>(capacity)) {}

    // Resets a list allocated without its constructor (creation by name).
    void Construct() { m_List = new Generic::List<Object*>(); }

    int32_t get_Count() override { return m_List->get_Count(); }
    bool get_IsSynchronized() override { return false; }
    Object* get_SyncRoot() override { return this; }
    void CopyTo(Array* array, int32_t index) override;

    // Out of range raises ArgumentOutOfRangeException.
    Object* get_Item(int32_t index) override { return m_List->get_Item(index); }
    void set_Item(int32_t index, Object* value) override { m_List->set_Item(index, value); }
    int32_t Add(Object* value) override {
        m_List->Add(value);
        return m_List->get_Count() - 1;
    }
    void Clear() override { m_List->Clear(); }
    // Elements are compared with Object.Equals.
    bool Contains(Object* value) override { return m_List->Contains(value); }
    int32_t IndexOf(Object* value) override { return m_List->IndexOf(value); }
    void Insert(int32_t index, Object* value) override { m_List->Insert(index, value); }
    void Remove(Object* value) override { m_List->Remove(value); }
    void RemoveAt(int32_t index) override { m_List->RemoveAt(index); }
    bool get_IsFixedSize() override { return false; }
    bool get_IsReadOnly() override { return false; }
    ArrayOf<Object*>* ToArray() { return m_List->ToArray(); }

    IEnumerator* GetEnumerator() override { return m_List->GetEnumerator(); }

private:
    Generic::List<Object*>* m_List; // never null
};

} // namespace System::Collections
