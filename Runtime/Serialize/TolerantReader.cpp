#include "Runtime/Serialize/TolerantReader.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"

#include <algorithm>

TolerantReader::TolerantReader() {
    m_Frames.reserve(64);
    m_Arrays.reserve(64);
}

CachedReader& TolerantReader::Begin(const TypeTreeIterator& storedRoot, uint64_t start, uint64_t, uint32_t flags,
                                    MemoryLabel label) {
    m_StoredRoot = storedRoot;
    m_Start = start;
    m_Flags = flags;
    m_Label = label;
    m_Frames.clear();
    m_Arrays.clear();
    return m_Reader;
}

void TolerantReader::PushFrame(const TypeTreeIterator& node, const char* type, uint64_t position) {
    m_Frames.push_back(Frame{node, type, position, 1, node.FirstChild(), position});
}

bool TolerantReader::MatchesName(const TypeTreeIterator& child, const char* name, const char* parentType) const {
    const char* stored = child.FieldName();
    if (std::strcmp(stored, name) == 0) {
        return true;
    }
    const FieldRenameRegistry* registries[] = {m_Renames, &GetFieldRenameRegistry()};
    for (const FieldRenameRegistry* registry : registries) {
        if (registry == nullptr) {
            continue;
        }
        const FieldRenameRegistry::NameSet* former = registry->Find(parentType, name);
        if (former != nullptr && former->find(std::string_view(stored)) != former->end()) {
            return true;
        }
    }
    return false;
}

bool TolerantReader::IsVariable(const TypeTreeNode& node) {
    return node.byteSize == -1 || (node.metaFlags & (MetaFlags::AlignAfter | MetaFlags::ChildAligned)) != 0;
}

uint64_t TolerantReader::MinStoredSize(const TypeTreeIterator& node) {
    const TypeTreeNode& record = node.Node();
    if (record.byteSize >= 0 && (record.metaFlags & MetaFlags::ChildAligned) == 0) {
        return static_cast<uint64_t>(record.byteSize);
    }
    if (record.isArray != 0) {
        return 4;
    }
    uint64_t size = 0;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
        size += MinStoredSize(child);
    }
    return size;
}

uint64_t TolerantReader::SkipStoredField(const TypeTreeIterator& node, uint64_t position) {
    const TypeTreeNode& record = node.Node();
    if (record.byteSize != -1 && (record.metaFlags & MetaFlags::ChildAligned) == 0) {
        // A stored size below -1 is damage; it steps nowhere rather than backwards.
        position += record.byteSize > 0 ? static_cast<uint64_t>(record.byteSize) : 0;
    } else if (record.isArray != 0) {
        int32_t count = 0;
        ReadValueAt(count, position);
        position += 4;
        TypeTreeIterator element = node.FirstChild();
        element = element ? element.NextSibling() : element;
        if (element && count > 0) {
            uint64_t minSize = MinStoredSize(element);
            m_Reader.Seek(std::min(position, m_Reader.UpperBound()));
            if (!m_Reader.CheckCount(count, minSize)) {
                return m_Reader.UpperBound();
            }
            if (IsVariable(element.Node())) {
                for (int32_t i = 0; i < count && !m_Reader.HasError(); ++i) {
                    position = SkipStoredField(element, position);
                }
            } else {
                position += static_cast<uint64_t>(count) * static_cast<uint64_t>(element.Node().byteSize);
            }
        }
    } else {
        for (TypeTreeIterator child = node.FirstChild(); child && !m_Reader.HasError(); child = child.NextSibling()) {
            position = SkipStoredField(child, position);
        }
    }
    if ((record.metaFlags & MetaFlags::AlignAfter) != 0) {
        position = (position + 3) & ~uint64_t(3);
    }
    return position;
}

int TolerantReader::BeginField(const char* name, const char* type, BasicValueConverter* slot, bool acceptAnyType) {
    if (slot != nullptr) {
        *slot = nullptr;
    }
    m_DidReadLastField = false;
    if (m_Frames.empty()) {
        if (std::strcmp(m_StoredRoot.FieldName(), name) != 0) {
            ReportError("name != m_OldBaseType.Name ()");
        }
        PushFrame(m_StoredRoot, type, m_Start);
        return 1;
    }

    Frame& parent = m_Frames.back();
    TypeTreeIterator found;
    uint64_t position = parent.cursorPosition;
    for (TypeTreeIterator child = parent.cursor; child && !m_Reader.HasError(); child = child.NextSibling()) {
        if (std::strcmp(child.FieldName(), name) == 0) {
            found = child;
            break;
        }
        position = SkipStoredField(child, position);
    }
    if (!found) {
        // Out of order, or stored under a former name: scan from the first child.
        position = parent.position;
        for (TypeTreeIterator child = parent.node.FirstChild(); child && !m_Reader.HasError();
             child = child.NextSibling()) {
            if (MatchesName(child, name, parent.expectedType)) {
                found = child;
                break;
            }
            position = SkipStoredField(child, position);
        }
        if (!found) {
            return 0;
        }
    }
    parent.cursor = found;
    parent.cursorPosition = position;

    if (parent.node.Node().isArray != 0 && found.Index() != parent.node.FirstChild().Index() && !m_Arrays.empty()) {
        ArrayState& array = m_Arrays.back();
        int32_t k = array.count;
        if (IsVariable(found.Node())) {
            int32_t index = 0;
            uint64_t at = position;
            if (array.cachedIndex <= k) {
                index = array.cachedIndex;
                at = array.cachedPosition;
            }
            for (; index < k && !m_Reader.HasError(); ++index) {
                at = SkipStoredField(found, at);
            }
            array.cachedIndex = k;
            array.cachedPosition = at;
            position = at;
        } else {
            position += static_cast<uint64_t>(k) * static_cast<uint64_t>(found.Node().byteSize);
        }
        ++array.count;
    }

    PushFrame(found, type, position);
    const TypeTreeNode& stored = found.Node();
    if (acceptAnyType || std::strcmp(found.TypeName(), type) == 0) {
        if (stored.byteSize == -1) {
            return 1;
        }
        return (stored.metaFlags & (MetaFlags::AlignAfter | MetaFlags::ChildAligned)) == 0 ? 2 : 1;
    }
    if (slot != nullptr) {
        *slot = GetConverterRegistry().Find(found.TypeName(), type);
    }
    return -1;
}

void TolerantReader::EndField() {
    m_Frames.pop_back();
    m_DidReadLastField = true;
}

bool TolerantReader::BeginArray(const char* name, const char* type, int32_t& count) {
    if (BeginField(name, type, nullptr, false) == 0) {
        return false;
    }
    BasicValueConverter converter = nullptr;
    int result = BeginField("size", "int", &converter, false);
    if (result != 0) {
        int32_t stored = count;
        if (result > 0) {
            ReadValueAt(stored, CurrentPosition());
        } else if (converter != nullptr) {
            converter(&stored, *this);
        }
        uint64_t dataPosition = CurrentPosition() + 4;
        EndField();
        // A damaged count must not size the container beyond what the stored bytes can hold.
        TypeTreeIterator element = m_Frames.back().node.FirstChild();
        element = element ? element.NextSibling() : element;
        uint64_t minSize = element ? MinStoredSize(element) : 0;
        if (stored != count) {
            uint64_t restore = m_Reader.Position();
            m_Reader.Seek(std::min(dataPosition, m_Reader.UpperBound()));
            if (m_Reader.CheckCount(stored, minSize)) {
                count = stored;
            } else {
                count = 0;
            }
            if (!m_Reader.HasError()) {
                m_Reader.Seek(restore);
            }
        }
    }
    m_Arrays.push_back(ArrayState{0, 0x7FFFFFFF, 0xFFFFFFFFu});
    return true;
}

void TolerantReader::EndArray() {
    m_Arrays.pop_back();
    EndField();
}

void TolerantReader::PlaceElement(uint64_t position) {
    Frame& frame = m_Frames.back();
    frame.position = position;
    frame.cursor = frame.node.FirstChild();
    frame.cursorPosition = position;
    ++m_Arrays.back().count;
}

void TolerantReader::TransferTypeless(int32_t* count, const char* name, uint32_t) {
    *count = 0;
    if (BeginArray(name, "TypelessData", *count)) {
        EndArray();
    }
}

void TolerantReader::TransferTypelessBytes(int32_t count, void* dest) {
    if (count > 0 && dest != nullptr) {
        m_Reader.ReadBlockwise(dest, static_cast<uint64_t>(count));
    }
}
