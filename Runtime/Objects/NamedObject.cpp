#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Objects/ObjectTransfer.h"

#include <cstring>

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

void NamedObject::SetName(const char* name) {
    if (std::strcmp(m_Name.c_str(), name) != 0) {
        m_Name.Assign(name, GetMemoryLabel());
    }
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer) {
    EditorExtension::Transfer(transfer);
    TransferSharedString(transfer, m_Name, "m_Name", GetMemoryLabel(), 1);
}

IMPLEMENT_OBJECT_TRANSFER(NamedObject)
