#include "Platform/ScriptRuntime/System/Array.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <limits>
#include <new>

namespace System {

Array* Array::New(ScriptClass* elementClass, int64_t length) {
    ScriptClass* arrayClass = elementClass ? elementClass->GetArrayClass(1) : nullptr;
    if (arrayClass == nullptr) {
        ScriptRaiseNullReference("array of an unregistered element class");
    }
    const ScriptArrayShape* shape = arrayClass->GetShape();
    if (length < 0 || static_cast<uint64_t>(length) > (std::numeric_limits<uint32_t>::max() / 2) / shape->elementSize) {
        ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "OverflowException",
                             "Arithmetic operation resulted in an overflow.");
    }
    size_t bytes = kElementsOffset + static_cast<size_t>(length) * shape->elementSize;
    // Arrays of plain numbers hold no references and need no scanning; everything else is scanned.
    const ScriptType* elementType = elementClass->GetType();
    bool plain = elementType->GetCode() >= ScriptTypeCode::Boolean && elementType->GetCode() <= ScriptTypeCode::R8;
    plain = plain || elementClass->IsEnum() || elementType->GetCode() == ScriptTypeCode::IntPtr ||
            elementType->GetCode() == ScriptTypeCode::UIntPtr;
    void* memory = plain ? ScriptAllocateAtomic(bytes) : Object::operator new(bytes);
    if (ScriptArrayShape::Constructor construct = shape->constructor.load(std::memory_order_acquire)) {
        return construct(memory, shape, static_cast<size_t>(length));
    }
    return ::new (memory) Array(shape, static_cast<size_t>(length));
}

void* Array::GetElementAddressChecked(int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= m_Length) {
        RaiseIndexOutOfRange();
    }
    return GetElementAddress(static_cast<size_t>(index));
}

void Array::RaiseIndexOutOfRange() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "IndexOutOfRangeException",
                         "Index was outside the bounds of the array.");
}

} // namespace System
