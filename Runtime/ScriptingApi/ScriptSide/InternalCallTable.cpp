#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <iterator>

namespace {

#define VESPRIN_WRAPPER_ENTRY(Id, OwnerType, Method, Kind, Binding, ...)                                               \
    {InternalCallOf<InternalCallRows::Id##_##Method>::kRegistrationName,                                               \
     &InternalCallOf<InternalCallRows::Id##_##Method>::slot},
#define VESPRIN_WRAPPER_CLASS_ENTRIES(Id, OwnerType) VESPRIN_INTERNAL_CALLS_##Id(VESPRIN_WRAPPER_ENTRY)

const InternalCallWrapperEntry kWrappers[] = {VESPRIN_INTERNAL_CALL_CLASSES(VESPRIN_WRAPPER_CLASS_ENTRIES)};

} // namespace

size_t GetInternalCallWrapperCount() {
    return std::size(kWrappers);
}

const InternalCallWrapperEntry* GetInternalCallWrappers() {
    return kWrappers;
}
