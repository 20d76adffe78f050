#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"

namespace System::Collections {

void ArrayList::CopyTo(Array* array, int32_t index) {
    int32_t count = m_List->get_Count();
    CheckCopyTarget(array, index, count);
    for (int32_t i = 0; i < count; ++i) {
        StoreArrayElement(array, index + i, m_List->get_Item(i));
    }
}

} // namespace System::Collections
