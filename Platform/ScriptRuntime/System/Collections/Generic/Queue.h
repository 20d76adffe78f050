#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/EqualityComparer.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/YieldIterator.h"

namespace System::Collections::Generic {

// First in, first out, over a ring of slots that doubles when full.
template <class T>
class Queue final : public Object, public IEnumerable<T> {
    SCRIPT_GENERIC_OBJECT(Queue, Object)

public:
    Queue() : m_Slots(ArrayOf<T>::New(4)) {}

    int32_t get_Count() const { return m_Size; }
    void Enqueue(T item) {
        if (m_Size == static_cast<int32_t>(m_Slots->GetLength())) {
            Grow();
        }
        m_Slots->Data()[(m_Head + m_Size) % m_Slots->GetLength()] = item;
        ++m_Size;
        ++m_Version;
    }
    // Raises InvalidOperationException when empty.
    T Dequeue() {
        T item = Peek();
        m_Slots->Data()[m_Head] = T{};
        m_Head = static_cast<int32_t>((m_Head + 1) % m_Slots->GetLength());
        --m_Size;
        ++m_Version;
        return item;
    }
    T Peek() {
        if (m_Size == 0) {
            RaiseInvalidOperation("Queue empty.");
        }
        return m_Slots->Data()[m_Head];
    }
    bool Contains(T item) {
        for (int32_t i = 0; i < m_Size; ++i) {
            if (DefaultEquals<T>(At(i), item)) {
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (int32_t i = 0; i < m_Size; ++i) {
            At(i) = T{};
        }
        m_Head = 0;
        m_Size = 0;
        ++m_Version;
    }

    // Oldest first; a change of the queue makes the next MoveNext raise.
    IEnumerator<T>* GetEnumerator() override { return Enumerate(this); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<Queue, T>("System.Collections.Generic", "Queue`1")
            .Implements(IEnumerable<T>::StaticClass())
            .Field("_array", SCRIPT_FIELD(Queue, m_Slots), ScriptFieldFlags::kPrivate)
            .Field("_head", SCRIPT_FIELD(Queue, m_Head), ScriptFieldFlags::kPrivate)
            .Field("_size", SCRIPT_FIELD(Queue, m_Size), ScriptFieldFlags::kPrivate)
            .Field("_version", SCRIPT_FIELD(Queue, m_Version), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    T& At(int32_t index) { return m_Slots->Data()[(m_Head + index) % m_Slots->GetLength()]; }
    void Grow() {
        ArrayOf<T>* slots = ArrayOf<T>::New(static_cast<int64_t>(m_Slots->GetLength()) * 2);
        for (int32_t i = 0; i < m_Size; ++i) {
            slots->Data()[i] = At(i);
        }
        m_Slots = slots;
        m_Head = 0;
    }
    static Yield<T> Enumerate(Queue* queue) {
        int32_t version = queue->m_Version;
        for (int32_t i = 0; i < queue->m_Size; ++i) {
            co_yield queue->At(i);
            if (version != queue->m_Version) {
                RaiseCollectionModified();
            }
        }
    }

    ArrayOf<T>* m_Slots;
    int32_t m_Head = 0;
    int32_t m_Size = 0;
    int32_t m_Version = 0;
};

} // namespace System::Collections::Generic
