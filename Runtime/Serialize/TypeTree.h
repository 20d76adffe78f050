#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One field of a stored layout. The same 24 bytes are the record of the stored blob form.
struct TypeTreeNode {
    int16_t version;   // layout version of the field, 1 unless a routine sets another
    uint8_t depth;     // 0 for the root
    uint8_t isArray;   // 1 for array nodes
    uint32_t typeName; // string reference: bit 31 set = offset into the common strings, else into the own buffer
    uint32_t name;
    int32_t byteSize; // -1 when variable
    int32_t index;    // running field index, -1 for none
    uint32_t metaFlags;
};
static_assert(sizeof(TypeTreeNode) == 24);

// Turns a node stored in the other byte order into this one's (and back).
void SwapTypeTreeNodeBytes(TypeTreeNode& node);

class TypeTree;

// (tree, node index); the end iterator has no tree. Re-read nodes through it after appending.
class TypeTreeIterator {
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsEnd() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTreeNode& Node() const;
    size_t Index() const { return m_Index; }
    const TypeTree* Tree() const { return m_Tree; }

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator LastSibling() const;
    const char* FieldName() const;
    const char* TypeName() const;
    // -1 when none was recorded.
    int32_t ByteOffset() const;

    friend bool operator==(const TypeTreeIterator& a, const TypeTreeIterator& b) {
        return a.m_Tree == b.m_Tree && (a.m_Tree == nullptr || a.m_Index == b.m_Index);
    }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Index = 0;
};

// The stored layout of one class: a flat array of nodes in depth-first order, a buffer of the names
// that are not common strings, and the byte offset of each field inside the object it was built from.
class TypeTree {
public:
    static constexpr uint32_t kCommonStringBit = 0x80000000u;

    explicit TypeTree(MemoryLabel label = kMemTypeTree);

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    TypeTreeIterator AddChild(const TypeTreeIterator& parent);
    void SetTypeName(const TypeTreeIterator& node, const char* text);
    void SetFieldName(const TypeTreeIterator& node, const char* text);
    void SetByteOffset(const TypeTreeIterator& node, int32_t offset);
    TypeTreeNode& NodeAt(size_t index) { return m_Nodes[index]; }
    const TypeTreeNode& NodeAt(size_t index) const { return m_Nodes[index]; }
    size_t NodeCount() const { return m_Nodes.size(); }
    const dynamic_array<char>& StringBuffer() const { return m_Strings; }
    const dynamic_array<int32_t>& ByteOffsets() const { return m_ByteOffsets; }
    // Back to one default root.
    void Reset();

    // A common string offset with bit 31, or an offset into the own buffer (appended when new).
    uint32_t InternString(const char* text);
    const char* GetString(uint32_t reference) const;

    // Reads the stored form of a file version (blob for 10 and above 11, else the old recursive form)
    // in the file's byte order, advancing cursor. False on a short or malformed record.
    bool Read(const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap);
    bool ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap);
    // Appends the blob form in the machine's byte order.
    void WriteBlob(dynamic_array<uint8_t>& out) const;

private:
    bool ReadNodes(size_t node, const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap, int depth);
    bool ValidateBlob() const;
    void MapLegacyTypeName(size_t node);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<int32_t> m_ByteOffsets;
};

// Searches the children of node for the first component of a dotted path, then continues below it.
TypeTreeIterator FindTypeTreeNode(const TypeTreeIterator& node, const char* path);
// Byte sizes, versions, names, type names and AlignAfter are compared, recursively over children.
bool IsSameTypeTree(const TypeTreeIterator& a, const TypeTreeIterator& b);
