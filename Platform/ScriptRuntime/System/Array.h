#pragma once

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace System {

// Base of every array. After the header come the bounds pointer (the shape record of the array's class)
// and the length; element i lies at 32 + i × element size. Elements start zero-filled.
class Array : public Object {
public:
    using ScriptBase = Object;
    static ScriptClass* StaticClass() { return ::ScriptClassOf<Array>(); }
    ScriptClass* GetClass() const override { return m_Bounds->arrayClass; }

    // A new one-dimensional array of `length` elements of `elementClass`; raises OverflowException when
    // the length is negative or too large.
    static Array* New(ScriptClass* elementClass, int64_t length);
    // 0 for null.
    static size_t GetLength(const Array* array) { return array ? array->m_Length : 0; }
    size_t GetLength() const { return m_Length; }
    uint32_t GetElementSize() const { return m_Bounds->elementSize; }
    size_t GetByteLength() const { return m_Length * m_Bounds->elementSize; }
    ScriptClass* GetElementClass() const { return m_Bounds->arrayClass->GetElementClass(); }

    // Unchecked element address, for the engine's element helpers.
    void* GetElementAddress(size_t index) {
        return reinterpret_cast<char*>(this) + kElementsOffset + index * m_Bounds->elementSize;
    }
    // Checked element address for script code: raises IndexOutOfRangeException outside the bounds.
    void* GetElementAddressChecked(int64_t index);

    static constexpr size_t kElementsOffset = 32;

    static void operator delete(void*) {}

protected:
    Array(const ScriptArrayShape* bounds, size_t length) : m_Bounds(bounds), m_Length(length) {}
    [[noreturn]] static void RaiseIndexOutOfRange();

private:
    const ScriptArrayShape* m_Bounds;
    uintptr_t m_Length;
};

// A typed view of a one-dimensional array for script code; indexing is bounds-checked. The first view
// asked for of an array class makes the arrays of that class from then on as objects of the view's own
// type, so that the view is no cast to a type the object is not.
template <class T>
class ArrayOf final : public Array {
public:
    static ScriptClass* StaticClass() {
        ScriptClass* element = ElementClass();
        ScriptClass* array = element ? element->GetArrayClass(1) : nullptr;
        if (array != nullptr) {
            const ScriptArrayShape* shape = array->GetShape();
            ScriptArrayShape::Constructor none = nullptr;
            if (shape->constructor.load(std::memory_order_acquire) == nullptr) {
                shape->constructor.compare_exchange_strong(none, &Construct, std::memory_order_acq_rel);
            }
        }
        return array;
    }
    static ArrayOf* New(int64_t length) {
        StaticClass();
        return static_cast<ArrayOf*>(Array::New(ElementClass(), length));
    }

    T& operator[](int64_t index) {
        if (index < 0 || static_cast<uint64_t>(index) >= GetLength()) {
            RaiseIndexOutOfRange();
        }
        return Data()[index];
    }
    T* Data() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + kElementsOffset); }
    T* begin() { return Data(); }
    T* end() { return Data() + GetLength(); }

private:
    ArrayOf(const ScriptArrayShape* bounds, size_t length) : Array(bounds, length) {}
    static Array* Construct(void* memory, const ScriptArrayShape* shape, size_t length) {
        return ::new (memory) ArrayOf(shape, length);
    }
    static ScriptClass* ElementClass() { return ScriptClassOfValue<T>(); }
};

} // namespace System
