#pragma once

#include "Platform/ScriptRuntime/System/Collections/ICollection.h"

#include <cstdint>

namespace System::Collections {

// An indexed collection of objects.
class IList : public virtual ICollection {
    SCRIPT_INTERFACE(IList)

public:
    virtual Object* get_Item(int32_t index) = 0;
    virtual void set_Item(int32_t index, Object* value) = 0;
    // Returns the index of the new element.
    virtual int32_t Add(Object* value) = 0;
    virtual void Clear() = 0;
    virtual bool Contains(Object* value) = 0;
    // -1 when absent.
    virtual int32_t IndexOf(Object* value) = 0;
    virtual void Insert(int32_t index, Object* value) = 0;
    virtual void Remove(Object* value) = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual bool get_IsFixedSize() = 0;
    virtual bool get_IsReadOnly() = 0;
};

} // namespace System::Collections
