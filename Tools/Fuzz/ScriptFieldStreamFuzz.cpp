// Stored script fields from untrusted files: the bytes of a script object with references, engine value
// objects (curves, gradients, offsets, styles) and nested classes, arrays and lists of them, read through
// the tolerant reader (over a stored tree taken from the input, or the class's own) or the byte-swapping
// reader. No read may overrun or size an array beyond what the bytes can hold; what was read is then
// written, remapped and read again, and must come back as it was written.
//
// Input: one byte of flags, then (reader 0) a stored tree in its blob form, then the object's bytes.
//   flags bits 0-1: the reader (0 tolerant over the stored tree, 1 tolerant over the class's own tree,
//   2 byte-swapping, 3 plain); bit 2: the data is big-endian (tolerant readers).
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Tools/Fuzz/ScriptFieldFuzzWorld.h"

#include <cstring>

using namespace ScriptFieldFuzz;

namespace {

const TypeTree& ClassTree() {
    static TypeTree* tree = [] {
        auto* built = new TypeTree();
        RootInstance instance{NewRoot()};
        BuildTypeTree(instance, *built, "Root", 0);
        return built;
    }();
    return *tree;
}

size_t Length(System::Array* array) {
    return System::Array::GetLength(array);
}
template <class T>
size_t ListLength(System::Collections::Generic::List<T>* list) {
    if (list == nullptr) {
        return 0;
    }
    auto* items = reinterpret_cast<System::Array*>(list->m_Items);
    FUZZ_CHECK(list->m_Size >= 0 && static_cast<size_t>(list->m_Size) <= Length(items));
    return Length(items);
}

// Every array the read made stays within what the bytes can describe.
void CheckBounded(Root& root, size_t bound) {
    for (System::Array* array :
         {root.targets, root.offsets, root.curves, root.gradients, root.styles, root.entries, root.pairs}) {
        FUZZ_CHECK(Length(array) <= bound);
    }
    FUZZ_CHECK(ListLength(root.targetList) <= bound && ListLength(root.entryList) <= bound);
    if (root.curve != nullptr && root.curve->m_Ptr != nullptr) {
        FUZZ_CHECK(static_cast<size_t>(static_cast<AnimationCurve*>(root.curve->m_Ptr)->GetKeyCount()) <= bound);
    }
    for (size_t i = 0; i < Length(root.entries); ++i) {
        auto* entry = static_cast<Entry*>(ScriptingArrayGetElement(root.entries, i));
        FUZZ_CHECK(entry == nullptr || Length(entry->leaves) <= bound);
    }
}

class SameID : public GenerateIDFunctor {
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override { return oldInstanceID; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartScriptFieldFuzzWorld();
    ClassTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0) {
        return 0;
    }
    const uint8_t flags = data[0];
    const int reader = flags & 3;
    const uint32_t order = (flags & 4) != 0 ? uint32_t(TransferFlags::SwapByteOrder) : 0u;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    TypeTree stored;
    const TypeTree* layout = &ClassTree();
    if (reader == 0) {
        if (!stored.Read(cursor, end, 22, false)) {
            return 0;
        }
        FUZZ_CHECK(cursor >= data + 1 && cursor <= end);
        layout = &stored;
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(cursor, end);

    RootInstance read{NewRoot()};
    if (reader <= 1) {
        ReadTolerantFromMemory(read, *layout, bytes, order, "Root");
    } else if (reader == 2) {
        ReadFromMemorySwapped(read, bytes, TransferFlags::SwapByteOrder);
    } else {
        ReadFromMemory(read, bytes, 0);
    }
    CheckBounded(*read.root, bytes.size());

    // Whatever was read is a valid object: it is remapped, written, and read back to the same bytes.
    SameID same;
    ReferenceRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&same);
    read.Transfer(remapper);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    FUZZ_CHECK(WriteToMemory(read, written, 0));
    RootInstance again{NewRoot()};
    FUZZ_CHECK(ReadFromMemory(again, written, 0));
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    FUZZ_CHECK(WriteToMemory(again, rewritten, 0));
    FUZZ_CHECK(written.size() == rewritten.size() &&
               std::memcmp(written.data(), rewritten.data(), written.size()) == 0);
    ReleaseRecords();
    return 0;
}
