#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/ArraySort.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/EqualityComparer.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/IEnumerable.h"
#include "Platform/ScriptRuntime/System/Delegate.h"

#include <cstdint>

namespace System::Collections::Generic {

// Raises ArgumentOutOfRangeException for `parameter` with the collections' index message.
[[noreturn]] void RaiseIndexOutOfRange(const char* parameter);
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameter, const char* message);
[[noreturn]] void RaiseInvalidOperation(const char* message);

// A growable list of T on the collector's heap. The elements live in a script array (the second
// declared field, where the engine's field serialisation looks for it); every change bumps the version,
// and an enumeration that sees a new version raises InvalidOperationException. Predicates, actions and
// comparisons are delegates or C++ callables.
template <class T>
class List final : public Object, public IEnumerable<T> {
    SCRIPT_GENERIC_OBJECT(List, Object)

public:
    class Enumerator;

    List() : m_Items(EmptyArray()) {}
    // Raises ArgumentOutOfRangeException for a negative capacity.
    explicit List(int32_t capacity) {
        if (capacity < 0) {
            RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
        }
        m_Items = capacity == 0 ? EmptyArray() : ArrayOf<T>::New(capacity);
    }
    explicit List(IEnumerable<T>* items) : List() { AddRange(items); }

    int32_t get_Count() const { return m_Size; }
    int32_t get_Capacity() const { return static_cast<int32_t>(m_Items->GetLength()); }
    // Below the count raises ArgumentOutOfRangeException.
    void set_Capacity(int32_t capacity) {
        if (capacity < m_Size) {
            RaiseArgumentOutOfRange("value", "capacity was less than the current size.");
        }
        if (capacity != get_Capacity()) {
            Reallocate(capacity);
        }
    }

    T get_Item(int32_t index) { return At(index); }
    void set_Item(int32_t index, T value) {
        At(index) = value;
        ++m_Version;
    }
    // Bounds-checked element; writing through it is not a change of the list.
    T& operator[](int32_t index) { return At(index); }

    void Add(T item) {
        if (m_Size == get_Capacity()) {
            Grow(m_Size + 1);
        }
        m_Items->Data()[m_Size++] = item;
        ++m_Version;
    }
    void AddRange(IEnumerable<T>* items) { InsertRange(m_Size, items); }
    void Insert(int32_t index, T item) {
        if (index < 0 || index > m_Size) {
            RaiseArgumentOutOfRange("index", "Index must be within the bounds of the List.");
        }
        if (m_Size == get_Capacity()) {
            Grow(m_Size + 1);
        }
        T* data = m_Items->Data();
        for (int32_t i = m_Size; i > index; --i) {
            data[i] = data[i - 1];
        }
        data[index] = item;
        ++m_Size;
        ++m_Version;
    }
    void InsertRange(int32_t index, IEnumerable<T>* items) {
        if (items == nullptr) {
            ScriptRaise(ScriptArgumentNullException("collection"));
        }
        if (index < 0 || index > m_Size) {
            RaiseArgumentOutOfRange("index", "Index must be within the bounds of the List.");
        }
        // Copied first, so that adding a list to itself reads a fixed sequence.
        List* copy = new List();
        for (T item : *items) {
            copy->Add(item);
        }
        for (int32_t i = 0; i < copy->m_Size; ++i) {
            Insert(index + i, copy->m_Items->Data()[i]);
        }
    }

    bool Remove(T item) {
        int32_t index = IndexOf(item);
        if (index < 0) {
            return false;
        }
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index) {
        if (index < 0 || index >= m_Size) {
            RaiseIndexOutOfRange("index");
        }
        RemoveRange(index, 1);
    }
    void RemoveRange(int32_t index, int32_t count) {
        CheckRange(index, count);
        T* data = m_Items->Data();
        for (int32_t i = index; i + count < m_Size; ++i) {
            data[i] = data[i + count];
        }
        for (int32_t i = m_Size - count; i < m_Size; ++i) {
            data[i] = T{}; // no stale references for the collector
        }
        m_Size -= count;
        ++m_Version;
    }
    // Removes every element that `match` accepts; returns how many went.
    template <class Predicate>
    int32_t RemoveAll(Predicate match) {
        T* data = m_Items->Data();
        int32_t kept = 0;
        for (int32_t i = 0; i < m_Size; ++i) {
            if (!ScriptCall(match, "match", data[i])) {
                data[kept++] = data[i];
            }
        }
        int32_t removed = m_Size - kept;
        for (int32_t i = kept; i < m_Size; ++i) {
            data[i] = T{};
        }
        m_Size = kept;
        ++m_Version;
        return removed;
    }
    void Clear() {
        for (int32_t i = 0; i < m_Size; ++i) {
            m_Items->Data()[i] = T{};
        }
        m_Size = 0;
        ++m_Version;
    }

    bool Contains(T item) { return IndexOf(item) >= 0; }
    int32_t IndexOf(T item) { return IndexOf(item, 0); }
    int32_t IndexOf(T item, int32_t start) {
        if (start < 0 || start > m_Size) {
            RaiseIndexOutOfRange("startIndex");
        }
        for (int32_t i = start; i < m_Size; ++i) {
            if (DefaultEquals<T>(m_Items->Data()[i], item)) {
                return i;
            }
        }
        return -1;
    }
    int32_t LastIndexOf(T item) {
        for (int32_t i = m_Size; i-- > 0;) {
            if (DefaultEquals<T>(m_Items->Data()[i], item)) {
                return i;
            }
        }
        return -1;
    }
    template <class Predicate>
    int32_t FindIndex(Predicate match) {
        for (int32_t i = 0; i < m_Size; ++i) {
            if (ScriptCall(match, "match", m_Items->Data()[i])) {
                return i;
            }
        }
        return -1;
    }
    template <class Predicate>
    int32_t FindLastIndex(Predicate match) {
        for (int32_t i = m_Size; i-- > 0;) {
            if (ScriptCall(match, "match", m_Items->Data()[i])) {
                return i;
            }
        }
        return -1;
    }
    // The first accepted element, or the default of T.
    template <class Predicate>
    T Find(Predicate match) {
        int32_t index = FindIndex(match);
        return index < 0 ? T{} : m_Items->Data()[index];
    }
    template <class Predicate>
    T FindLast(Predicate match) {
        int32_t index = FindLastIndex(match);
        return index < 0 ? T{} : m_Items->Data()[index];
    }
    template <class Predicate>
    List* FindAll(Predicate match) {
        List* found = new List();
        for (int32_t i = 0; i < m_Size; ++i) {
            if (ScriptCall(match, "match", m_Items->Data()[i])) {
                found->Add(m_Items->Data()[i]);
            }
        }
        return found;
    }
    template <class Predicate>
    bool Exists(Predicate match) {
        return FindIndex(match) >= 0;
    }
    template <class Predicate>
    bool TrueForAll(Predicate match) {
        for (int32_t i = 0; i < m_Size; ++i) {
            if (!ScriptCall(match, "match", m_Items->Data()[i])) {
                return false;
            }
        }
        return true;
    }
    // Calls `action` for each element; a change of the list on the way raises InvalidOperationException.
    template <class F>
    void ForEach(F action) {
        int32_t version = m_Version;
        for (int32_t i = 0; i < m_Size; ++i) {
            ScriptCall(action, "action", m_Items->Data()[i]);
            if (version != m_Version) {
                RaiseCollectionModified();
            }
        }
    }

    // Unstable sort by the default order, an IComparer (null: default), a comparison delegate or a callable.
    void Sort() { Sort(0, m_Size, nullptr); }
    template <class Order>
    void Sort(Order order) {
        Sort(0, m_Size, order);
    }
    template <class Order>
    void Sort(int32_t index, int32_t count, Order order) {
        CheckRange(index, count);
        ScriptSort(m_Items->Data() + index, static_cast<size_t>(count), ScriptOrder<T>(order));
        ++m_Version;
    }
    void Reverse() {
        T* data = m_Items->Data();
        for (int32_t i = 0, j = m_Size - 1; i < j; ++i, --j) {
            std::swap(data[i], data[j]);
        }
        ++m_Version;
    }

    List* GetRange(int32_t index, int32_t count) {
        CheckRange(index, count);
        List* range = new List(count);
        for (int32_t i = 0; i < count; ++i) {
            range->m_Items->Data()[i] = m_Items->Data()[index + i];
        }
        range->m_Size = count;
        return range;
    }
    ArrayOf<T>* ToArray() {
        ArrayOf<T>* array = ArrayOf<T>::New(m_Size);
        for (int32_t i = 0; i < m_Size; ++i) {
            array->Data()[i] = m_Items->Data()[i];
        }
        return array;
    }

    // C++ range-for over the elements; raises InvalidOperationException after a change of the list.
    class Iterator {
    public:
        Iterator(List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->m_Version) {}
        T& operator*() const { return m_List->m_Items->Data()[m_Index]; }
        void operator++() {
            if (m_Version != m_List->m_Version) {
                RaiseCollectionModified();
            }
            ++m_Index;
        }
        bool operator!=(const Iterator& end) const {
            if (m_Version != m_List->m_Version) {
                RaiseCollectionModified();
            }
            return m_Index < m_List->m_Size && m_Index != end.m_Index;
        }

    private:
        List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, INT32_MAX); }

    // The script side's enumerator: a change of the list makes the next MoveNext raise.
    class Enumerator final : public EnumeratorBase<T> {
        SCRIPT_GENERIC_OBJECT(Enumerator, Object)

    public:
        explicit Enumerator(List* list) : m_List(list), m_Version(list->m_Version) {}
        bool MoveNext() override {
            if (m_Version != m_List->m_Version) {
                RaiseCollectionModified();
            }
            if (m_Index < m_List->m_Size) {
                m_Current = m_List->m_Items->Data()[m_Index++];
                return true;
            }
            m_Index = m_List->m_Size + 1;
            m_Current = T{};
            return false;
        }
        T Current() override { return m_Current; }

        static ScriptClass* RegisterScriptClass() {
            return ScriptGenericInstanceBuilder<Enumerator, T>("System.Collections.Generic", "List`1+Enumerator")
                .Implements(IEnumerator<T>::StaticClass())
                .Field("list", SCRIPT_FIELD(Enumerator, m_List), ScriptFieldFlags::kPrivate)
                .Field("current", SCRIPT_FIELD(Enumerator, m_Current), ScriptFieldFlags::kPrivate)
                .Get();
        }

        List* m_List;
        int32_t m_Index = 0;
        int32_t m_Version;
        T m_Current{};
    };

    Enumerator* GetEnumerator() override { return new Enumerator(this); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<List, T>("System.Collections.Generic", "List`1")
            .Implements(IEnumerable<T>::StaticClass())
            .template StaticField<ArrayOf<T>*>("EmptyArray", &s_EmptyArray, ScriptFieldFlags::kPrivate)
            .Field("_items", SCRIPT_FIELD(List, m_Items), ScriptFieldFlags::kPrivate)
            .Field("_size", SCRIPT_FIELD(List, m_Size), ScriptFieldFlags::kPrivate)
            .Field("_version", SCRIPT_FIELD(List, m_Version), ScriptFieldFlags::kPrivate)
            .Get();
    }

    ArrayOf<T>* m_Items;   // never null; its length is the capacity
    int32_t m_Size = 0;    // elements in use, from the start of m_Items
    int32_t m_Version = 0; // bumped by every change

private:
    static ArrayOf<T>* EmptyArray() {
        static ArrayOf<T>* const empty = [] {
            StaticClass(); // registers the static field that keeps it reachable for the engine's walk
            s_EmptyArray = ArrayOf<T>::New(0);
            return s_EmptyArray;
        }();
        return empty;
    }
    T& At(int32_t index) {
        if (index < 0 || index >= m_Size) {
            RaiseIndexOutOfRange("index");
        }
        return m_Items->Data()[index];
    }
    void CheckRange(int32_t index, int32_t count) {
        if (index < 0 || count < 0) {
            RaiseArgumentOutOfRange(index < 0 ? "index" : "count", "Non-negative number required.");
        }
        if (m_Size - index < count) {
            ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "ArgumentException",
                                 "Offset and length were out of bounds for the array or count is greater than the "
                                 "number of elements from index to the end of the source collection.");
        }
    }
    void Grow(int32_t needed) {
        int32_t capacity = get_Capacity() == 0 ? 4 : get_Capacity() * 2;
        Reallocate(capacity < needed ? needed : capacity);
    }
    void Reallocate(int32_t capacity) {
        ArrayOf<T>* items = capacity == 0 ? EmptyArray() : ArrayOf<T>::New(capacity);
        for (int32_t i = 0; i < m_Size; ++i) {
            items->Data()[i] = m_Items->Data()[i];
        }
        m_Items = items;
    }

    static inline ArrayOf<T>* s_EmptyArray = nullptr;
};

} // namespace System::Collections::Generic
