#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/CommonStrings.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kInvalidHeader = "Fatal error while reading file. Header is invalid!";
constexpr uint32_t kMaxChildren = 5000;
constexpr int kMaxDepth = 50;

TypeTreeNode DefaultNode(uint8_t depth) {
    return TypeTreeNode{1, depth, 0, 0, 0, -1, -1, 0};
}

template <typename T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value) {
    if (static_cast<size_t>(end - cursor) < sizeof(T)) {
        return false;
    }
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap) {
        value = ByteReversed(value);
    }
    return true;
}

// A zero-terminated name that ends before `end`.
const char* ReadName(const uint8_t*& cursor, const uint8_t* end) {
    const void* zero = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (zero == nullptr) {
        return nullptr;
    }
    auto* name = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(zero) + 1;
    return name;
}

bool SameName(const TypeTree& ta, uint32_t a, const TypeTree& tb, uint32_t b) {
    bool commonA = (a & TypeTree::kCommonStringBit) != 0;
    bool commonB = (b & TypeTree::kCommonStringBit) != 0;
    if (commonA && commonB) {
        return a == b;
    }
    return std::strcmp(ta.GetString(a), tb.GetString(b)) == 0;
}

} // namespace

const TypeTreeNode& TypeTreeIterator::Node() const {
    return m_Tree->NodeAt(m_Index);
}

TypeTreeIterator TypeTreeIterator::FirstChild() const {
    size_t next = m_Index + 1;
    if (next < m_Tree->NodeCount() && m_Tree->NodeAt(next).depth == Node().depth + 1) {
        return TypeTreeIterator(m_Tree, next);
    }
    return {};
}

TypeTreeIterator TypeTreeIterator::NextSibling() const {
    int depth = Node().depth;
    for (size_t i = m_Index + 1; i < m_Tree->NodeCount(); ++i) {
        int d = m_Tree->NodeAt(i).depth;
        if (d == depth) {
            return TypeTreeIterator(m_Tree, i);
        }
        if (d < depth) {
            break;
        }
    }
    return {};
}

TypeTreeIterator TypeTreeIterator::Parent() const {
    int depth = Node().depth;
    for (size_t i = m_Index; i-- > 0;) {
        if (m_Tree->NodeAt(i).depth == depth - 1) {
            return TypeTreeIterator(m_Tree, i);
        }
    }
    return {};
}

TypeTreeIterator TypeTreeIterator::LastSibling() const {
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = NextSibling(); next; next = next.NextSibling()) {
        last = next;
    }
    return last;
}

const char* TypeTreeIterator::FieldName() const {
    return m_Tree->GetString(Node().name);
}

const char* TypeTreeIterator::TypeName() const {
    return m_Tree->GetString(Node().typeName);
}

int32_t TypeTreeIterator::ByteOffset() const {
    const auto& offsets = m_Tree->ByteOffsets();
    return m_Index < offsets.size() ? offsets[m_Index] : -1;
}

TypeTree::TypeTree(MemoryLabel label) : m_Nodes(label), m_Strings(label), m_ByteOffsets(label) {
    m_Nodes.reserve(1);
    m_Nodes.push_back(DefaultNode(0));
}

void TypeTree::Reset() {
    m_Nodes.clear();
    m_Nodes.push_back(DefaultNode(0));
    m_Strings.clear();
    m_ByteOffsets.clear();
}

TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& parent) {
    m_Nodes.push_back(DefaultNode(static_cast<uint8_t>(parent.Node().depth + 1)));
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

void TypeTree::SetTypeName(const TypeTreeIterator& node, const char* text) {
    uint32_t reference = InternString(text);
    m_Nodes[node.Index()].typeName = reference;
}

void TypeTree::SetFieldName(const TypeTreeIterator& node, const char* text) {
    uint32_t reference = InternString(text);
    m_Nodes[node.Index()].name = reference;
}

void TypeTree::SetByteOffset(const TypeTreeIterator& node, int32_t offset) {
    if (m_ByteOffsets.size() <= node.Index()) {
        m_ByteOffsets.resize_initialized(node.Index() + 1, -1);
    }
    m_ByteOffsets[node.Index()] = offset;
}

uint32_t TypeTree::InternString(const char* text) {
    if (const char* common = GetCommonStrings().Find(text)) {
        return static_cast<uint32_t>(common - kCommonStringBlock) | kCommonStringBit;
    }
    size_t length = std::strlen(text);
    for (size_t offset = 0; offset < m_Strings.size();) {
        const char* stored = m_Strings.data() + offset;
        size_t storedLength = std::strlen(stored);
        if (storedLength == length && std::memcmp(stored, text, length) == 0) {
            return static_cast<uint32_t>(offset);
        }
        offset += storedLength + 1;
    }
    auto reference = static_cast<uint32_t>(m_Strings.size());
    if (m_Strings.capacity() < m_Strings.size() + length + 1) {
        m_Strings.reserve(std::max(2 * m_Strings.capacity(), m_Strings.size() + length + 1));
    }
    m_Strings.resize_uninitialized(m_Strings.size() + length + 1);
    std::memcpy(m_Strings.data() + reference, text, length + 1);
    return reference;
}

const char* TypeTree::GetString(uint32_t reference) const {
    if ((reference & kCommonStringBit) != 0) {
        return kCommonStringBlock + (reference & ~kCommonStringBit);
    }
    return m_Strings.data() + reference;
}

bool TypeTree::Read(const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap) {
    if (fileVersion > 11 || fileVersion == 10) {
        return ReadBlob(cursor, end, swap);
    }
    Reset();
    return ReadNodes(0, cursor, end, fileVersion, swap, 0);
}

void SwapTypeTreeNodeBytes(TypeTreeNode& node) {
    node.version = ByteReversed(node.version);
    node.typeName = ByteReversed(node.typeName);
    node.name = ByteReversed(node.name);
    node.byteSize = ByteReversed(node.byteSize);
    node.index = ByteReversed(node.index);
    node.metaFlags = ByteReversed(node.metaFlags);
}

bool TypeTree::ReadBlob(const uint8_t*& cursor, const uint8_t* end, bool swap) {
    const uint8_t* p = cursor;
    uint32_t count = 0;
    uint32_t stringSize = 0;
    if (!ReadValue(p, end, swap, count) || !ReadValue(p, end, swap, stringSize)) {
        return false;
    }
    uint64_t needed = uint64_t(count) * sizeof(TypeTreeNode) + stringSize;
    if (needed > static_cast<uint64_t>(end - p)) {
        return false;
    }
    m_Nodes.resize_uninitialized(count);
    if (count != 0) {
        std::memcpy(m_Nodes.data(), p, count * sizeof(TypeTreeNode));
    }
    p += count * sizeof(TypeTreeNode);
    m_Strings.resize_uninitialized(stringSize);
    if (stringSize != 0) {
        std::memcpy(m_Strings.data(), p, stringSize);
    }
    p += stringSize;
    m_ByteOffsets.clear();
    if (swap) {
        for (TypeTreeNode& node : m_Nodes) {
            SwapTypeTreeNodeBytes(node);
        }
    }
    if (!ValidateBlob()) {
        ReportError(kInvalidHeader);
        Reset();
        return false;
    }
    cursor = p;
    return true;
}

// Stored references and depths are used for navigation and string lookups later: a tree that would
// walk outside its own arrays is refused here.
bool TypeTree::ValidateBlob() const {
    if (m_Nodes.empty() || m_Nodes[0].depth != 0) {
        return false;
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        const TypeTreeNode& node = m_Nodes[i];
        if (i > 0 && (node.depth == 0 || node.depth > m_Nodes[i - 1].depth + 1)) {
            return false;
        }
        for (uint32_t reference : {node.typeName, node.name}) {
            if ((reference & kCommonStringBit) != 0) {
                if ((reference & ~kCommonStringBit) >= kCommonStringBlockSize) {
                    return false;
                }
            } else if (reference >= m_Strings.size() ||
                       std::memchr(m_Strings.data() + reference, 0, m_Strings.size() - reference) == nullptr) {
                return false;
            }
        }
    }
    return true;
}

void TypeTree::WriteBlob(dynamic_array<uint8_t>& out) const {
    auto count = static_cast<uint32_t>(m_Nodes.size());
    auto stringSize = static_cast<uint32_t>(m_Strings.size());
    size_t start = out.size();
    out.resize_uninitialized(start + 8 + count * sizeof(TypeTreeNode) + stringSize);
    uint8_t* p = out.data() + start;
    std::memcpy(p, &count, 4);
    std::memcpy(p + 4, &stringSize, 4);
    std::memcpy(p + 8, m_Nodes.data(), count * sizeof(TypeTreeNode));
    if (stringSize != 0) {
        std::memcpy(p + 8 + count * sizeof(TypeTreeNode), m_Strings.data(), stringSize);
    }
}

void TypeTree::MapLegacyTypeName(size_t node) {
    uint32_t& type = m_Nodes[node].typeName;
    if (type == (CommonString::kSInt32 | kCommonStringBit)) {
        type = CommonString::kInt | kCommonStringBit;
    } else if (type == (CommonString::kUInt32 | kCommonStringBit)) {
        type = CommonString::kUnsignedInt | kCommonStringBit;
    }
}

bool TypeTree::ReadNodes(size_t node, const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap,
                         int depth) {
    const char* type = ReadName(cursor, end);
    const char* name = type != nullptr ? ReadName(cursor, end) : nullptr;
    if (name == nullptr) {
        return false;
    }
    SetTypeName(TypeTreeIterator(this, node), type);
    SetFieldName(TypeTreeIterator(this, node), name);
    MapLegacyTypeName(node);

    int32_t byteSize = 0, ignored = 0, index = -1, isArray = 0, version = 1, metaFlags = 0, children = 0;
    bool ok = true;
    if (fileVersion == 3) {
        ok = ReadValue(cursor, end, swap, byteSize) && ReadValue(cursor, end, swap, isArray) &&
             ReadValue(cursor, end, swap, version) && ReadValue(cursor, end, swap, children);
    } else {
        ok = ReadValue(cursor, end, swap, byteSize) && (fileVersion != 2 || ReadValue(cursor, end, swap, ignored)) &&
             ReadValue(cursor, end, swap, index) && ReadValue(cursor, end, swap, isArray) &&
             ReadValue(cursor, end, swap, version) && ReadValue(cursor, end, swap, metaFlags) &&
             ReadValue(cursor, end, swap, children);
    }
    if (!ok) {
        return false;
    }
    TypeTreeNode& record = m_Nodes[node];
    record.byteSize = byteSize;
    record.index = index;
    record.isArray = static_cast<uint8_t>(isArray);
    record.version = static_cast<int16_t>(version);
    record.metaFlags = static_cast<uint32_t>(metaFlags);

    if (static_cast<uint32_t>(children) > kMaxChildren || depth >= kMaxDepth) {
        ReportError(kInvalidHeader);
        return false;
    }
    for (int32_t i = 0; i < children; ++i) {
        TypeTreeIterator child = AddChild(TypeTreeIterator(this, node));
        if (!ReadNodes(child.Index(), cursor, end, fileVersion, swap, depth + 1)) {
            return false;
        }
    }
    return true;
}

TypeTreeIterator FindTypeTreeNode(const TypeTreeIterator& node, const char* path) {
    const char* dot = std::strchr(path, '.');
    size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        const char* name = child.FieldName();
        if (std::strlen(name) == length && std::memcmp(name, path, length) == 0) {
            return dot != nullptr ? FindTypeTreeNode(child, dot + 1) : child;
        }
    }
    return {};
}

bool IsSameTypeTree(const TypeTreeIterator& a, const TypeTreeIterator& b) {
    const TypeTreeNode& na = a.Node();
    const TypeTreeNode& nb = b.Node();
    if (na.byteSize != nb.byteSize || na.version != nb.version ||
        ((na.metaFlags ^ nb.metaFlags) & MetaFlags::AlignAfter) != 0 ||
        !SameName(*a.Tree(), na.name, *b.Tree(), nb.name) ||
        !SameName(*a.Tree(), na.typeName, *b.Tree(), nb.typeName)) {
        return false;
    }
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    while (ca && cb) {
        if (!IsSameTypeTree(ca, cb)) {
            return false;
        }
        ca = ca.NextSibling();
        cb = cb.NextSibling();
    }
    return !ca && !cb;
}
