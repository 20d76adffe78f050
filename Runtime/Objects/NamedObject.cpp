#include "Runtime/Objects/NamedObject.h"

#include <cstring>

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

void NamedObject::SetName(const char* name) {
    if (std::strcmp(m_Name.c_str(), name) != 0) {
        m_Name.Assign(name, GetMemoryLabel());
    }
}
