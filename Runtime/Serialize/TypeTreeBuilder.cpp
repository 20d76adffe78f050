#include "Runtime/Serialize/TypeTreeBuilder.h"

#include "Runtime/Serialize/TransferFlags.h"

TypeTreeIterator TypeTreeBuilder::Current() const {
    return m_Current >= 0 ? TypeTreeIterator(m_Tree, static_cast<size_t>(m_Current)) : TypeTreeIterator();
}

void TypeTreeBuilder::BeginNode(const char* name, const char* type, const void* address, uint32_t meta) {
    TypeTreeIterator node;
    if (m_Current >= 0) {
        uint32_t inherited = m_Tree->NodeAt(static_cast<size_t>(m_Current)).metaFlags;
        node = m_Tree->AddChild(Current());
        m_Tree->NodeAt(node.Index()).metaFlags = (meta | inherited) & ~MetaFlags::ChildAligned;
    } else {
        node = m_Tree->Root();
        m_Tree->NodeAt(0).metaFlags = meta;
    }
    m_Tree->SetTypeName(node, type);
    m_Tree->SetFieldName(node, name);
    TypeTreeNode& record = m_Tree->NodeAt(node.Index());
    record.byteSize = 0;
    if ((record.metaFlags & MetaFlags::IndexExempt) != 0 && (m_Flags & TransferFlags::ApplyIndexExemption) != 0) {
        record.index = -1;
    } else {
        record.index = m_NextIndex++;
    }
    if (address != nullptr && m_Object != nullptr) {
        auto p = reinterpret_cast<uintptr_t>(address);
        auto object = reinterpret_cast<uintptr_t>(m_Object);
        auto script = reinterpret_cast<uintptr_t>(m_ScriptInstance);
        if (p >= object && p - object < m_ObjectSize) {
            m_Tree->SetByteOffset(node, static_cast<int32_t>(p - object));
        } else if (m_ScriptInstance != nullptr && p >= script && p - script < m_ScriptInstanceSize) {
            m_Tree->SetByteOffset(node, static_cast<int32_t>(static_cast<uint32_t>(p - script) | 0x80000000u));
        }
    }
    m_Current = static_cast<int64_t>(node.Index());
}

void TypeTreeBuilder::EndNode() {
    TypeTreeIterator closed = Current();
    TypeTreeIterator parent = closed.Parent();
    if (!parent) {
        m_Current = -1;
        return;
    }
    const TypeTreeNode& child = m_Tree->NodeAt(closed.Index());
    TypeTreeNode& record = m_Tree->NodeAt(parent.Index());
    if (child.byteSize != -1 && record.byteSize != -1) {
        record.byteSize += child.byteSize;
    } else {
        record.byteSize = -1;
    }
    if ((child.metaFlags & MetaFlags::ChildAligned) != 0) {
        record.metaFlags |= MetaFlags::ChildAligned;
    }
    m_Current = static_cast<int64_t>(parent.Index());
}

void TypeTreeBuilder::BeginArrayNode(const char* name, const char* type, const void* countAddress, uint32_t meta) {
    BeginNode(name, type, nullptr, meta);
    m_Tree->NodeAt(static_cast<size_t>(m_Current)).isArray = 1;
    BeginNode("size", "int", countAddress, 0);
    SetByteSize(4);
    EndNode();
}

void TypeTreeBuilder::EndArrayNode() {
    m_Tree->NodeAt(static_cast<size_t>(m_Current)).byteSize = -1;
    EndNode();
}

void TypeTreeBuilder::SetVersion(int version) {
    m_Tree->NodeAt(static_cast<size_t>(m_Current)).version = static_cast<int16_t>(version);
}

void TypeTreeBuilder::SetByteSize(int32_t size) {
    m_Tree->NodeAt(static_cast<size_t>(m_Current)).byteSize = size;
}

void TypeTreeBuilder::Align() {
    TypeTreeIterator first = Current().FirstChild();
    if (!first) {
        return;
    }
    m_Tree->NodeAt(first.LastSibling().Index()).metaFlags |= MetaFlags::AlignAfter;
    m_Tree->NodeAt(static_cast<size_t>(m_Current)).metaFlags |= MetaFlags::ChildAligned;
}

void TypeTreeBuilder::TransferPPtr(int32_t& instanceID) {
    BeginNode("m_FileID", "int", &instanceID, 0x1);
    SetByteSize(4);
    EndNode();
    BeginNode("m_PathID", "SInt64", nullptr, 0x1);
    SetByteSize(8);
    EndNode();
}

void TypeTreeBuilder::TransferTypeless(int32_t* count, const char* name, uint32_t meta) {
    BeginArrayNode(name, "TypelessData", count, meta);
    BeginNode("data", "UInt8", nullptr, 0);
    SetByteSize(1);
    EndNode();
    m_Tree->NodeAt(static_cast<size_t>(m_Current)).byteSize = -1;
    EndNode();
    Align();
}
