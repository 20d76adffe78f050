#pragma once

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/YieldIterator.h"

namespace System::Collections::Generic {

// Last in, first out, over a list whose end is the top.
template <class T>
class Stack final : public Object, public IEnumerable<T> {
    SCRIPT_GENERIC_OBJECT(Stack, Object)

public:
    Stack() : m_Items(new List<T>()) {}

    int32_t get_Count() const { return m_Items->get_Count(); }
    void Push(T item) { m_Items->Add(item); }
    // Raises InvalidOperationException when empty.
    T Pop() {
        T item = Peek();
        m_Items->RemoveAt(m_Items->get_Count() - 1);
        return item;
    }
    T Peek() {
        if (m_Items->get_Count() == 0) {
            RaiseInvalidOperation("Stack empty.");
        }
        return m_Items->get_Item(m_Items->get_Count() - 1);
    }
    bool Contains(T item) { return m_Items->Contains(item); }
    void Clear() { m_Items->Clear(); }

    // Top first; a change of the stack makes the next MoveNext raise.
    IEnumerator<T>* GetEnumerator() override { return Enumerate(m_Items); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<Stack, T>("System.Collections.Generic", "Stack`1")
            .Implements(IEnumerable<T>::StaticClass())
            .Field("items", SCRIPT_FIELD(Stack, m_Items), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    static Yield<T> Enumerate(List<T>* items) {
        int32_t version = items->m_Version;
        for (int32_t i = items->get_Count(); i-- > 0;) {
            co_yield items->m_Items->Data()[i];
            if (version != items->m_Version) {
                RaiseCollectionModified();
            }
        }
    }

    List<T>* m_Items;
};

} // namespace System::Collections::Generic
