#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerable.h"

#include <cstdint>

namespace System::Collections {

// A counted sequence that copies itself into an array.
class ICollection : public virtual IEnumerable {
    SCRIPT_INTERFACE(ICollection)

public:
    virtual int32_t get_Count() = 0;
    virtual bool get_IsSynchronized() = 0;
    // The object to lock for synchronised access.
    virtual Object* get_SyncRoot() = 0;
    // Copies the elements to array[index...]; raises ArgumentNullException, ArgumentOutOfRangeException
    // or ArgumentException when they do not fit, InvalidCastException for an unsuitable element type.
    virtual void CopyTo(Array* array, int32_t index) = 0;
};

// The checks of CopyTo: `count` elements must fit from `index` on.
void CheckCopyTarget(Array* array, int32_t index, int32_t count);
// Stores `value` at array[index] as the array's element class holds it: a reference of a suitable class,
// or the value of a box of the element's value type; anything else raises InvalidCastException.
void StoreArrayElement(Array* array, int32_t index, Object* value);

} // namespace System::Collections
