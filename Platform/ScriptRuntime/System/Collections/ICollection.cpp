#include "Platform/ScriptRuntime/System/Collections/ICollection.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstring>

namespace System::Collections {

void CheckCopyTarget(Array* array, int32_t index, int32_t count) {
    if (array == nullptr) {
        ScriptRaise(ScriptArgumentNullException("array"));
    }
    if (index < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", "index");
    }
    if (static_cast<int64_t>(array->GetLength()) - index < count) {
        ScriptThrow<ArgumentException>(
            "Destination array was not long enough. Check destIndex and length, and the array's lower bounds.");
    }
}

void StoreArrayElement(Array* array, int32_t index, Object* value) {
    ScriptClass* element = array->GetElementClass();
    void* slot = array->GetElementAddressChecked(index);
    if (!element->IsValueType()) {
        if (value != nullptr && !value->GetClass()->IsSubclassOf(element)) {
            ScriptRaiseInvalidCast(value->GetClass(), element);
        }
        *static_cast<Object**>(slot) = value;
        return;
    }
    // A value-type element takes the value out of a box of exactly its class; null has no value to give.
    if (value == nullptr || value->GetClass() != element) {
        ScriptRaiseInvalidCast(value ? value->GetClass() : Object::StaticClass(), element);
    }
    std::memcpy(slot, Unbox(value), array->GetElementSize());
}

} // namespace System::Collections
