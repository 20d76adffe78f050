// A stored type tree and the bytes of an object: the tree is read in one of its stored forms, then the
// bytes go through the binary reader, the byte-swapping reader and the tolerant reader (with the tree
// read, or the routine's own tree when it was refused) into a structure of every stored form. No read
// may overrun, and none may size a container beyond what the bytes can hold.
//
// Input: one byte of flags, the tree, the object's bytes.
//   flags bits 0-1: the tree's form (0 blob, 1 recursive form of files of version 9, 2 of version 3,
//                   3 of version 2); bit 2: the tree and the bytes are in the other byte order.
#include "Runtime/Serialize/BasicValueConverters.h"
#include "Runtime/Serialize/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <cstring>

using namespace SerializeTest;

namespace {

constexpr int32_t kFormVersions[] = {22, 9, 3, 2};

const TypeTree& RoutineTree() {
    static TypeTree* tree = [] {
        auto* built = new TypeTree();
        Everything sample = MakeEverything();
        BuildTypeTree(sample, *built, "Everything", 0);
        return built;
    }();
    return *tree;
}

// Every node's neighbours and names, and two lookups by path: none may leave the tree's arrays.
void WalkTree(const TypeTree& tree) {
    for (size_t i = 0; i < tree.NodeCount(); ++i) {
        TypeTreeIterator node(&tree, i);
        for (TypeTreeIterator next : {node.FirstChild(), node.NextSibling(), node.Parent()}) {
            FUZZ_CHECK(next.IsEnd() || next.Index() < tree.NodeCount());
        }
        FUZZ_CHECK(std::strlen(node.FieldName()) + std::strlen(node.TypeName()) < (1u << 31));
    }
    FindTypeTreeNode(tree.Root(), "m_Rect.x");
    FindTypeTreeNode(tree.Root(), "m_Items.Array.data.name.");
    IsSameTypeTree(tree.Root(), RoutineTree().Root());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static bool started = [] {
        StartFuzzEngine();
        RegisterBasicConverters();
        RoutineTree();
        return true;
    }();
    return started ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    if (size == 0) {
        return 0;
    }
    uint8_t flags = data[0];
    bool swap = (flags & 4) != 0;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    TypeTree stored;
    const TypeTree* layout = &RoutineTree();
    if (stored.Read(cursor, end, kFormVersions[flags & 3], swap)) {
        FUZZ_CHECK(cursor >= data + 1 && cursor <= end);
        WalkTree(stored);
        layout = &stored;
    } else {
        cursor = data + 1;
    }

    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(cursor, end);
    // Each container is held to the bytes left after its count, so what a read sizes stays a small
    // multiple of the input.
    size_t bound = 4 * bytes.size() + StoredElements(Everything());

    Everything plain;
    ReadFromMemory(plain, bytes, 0);
    FUZZ_CHECK(StoredElements(plain) <= bound);
    Everything swapped;
    ReadFromMemorySwapped(swapped, bytes, TransferFlags::SwapByteOrder);
    FUZZ_CHECK(StoredElements(swapped) <= bound);
    Everything tolerant;
    ReadTolerantFromMemory(tolerant, *layout, bytes, swap ? uint32_t(TransferFlags::SwapByteOrder) : 0u, "Everything");
    FUZZ_CHECK(StoredElements(tolerant) <= bound);
    return 0;
}
