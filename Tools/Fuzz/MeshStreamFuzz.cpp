// Stored meshes from untrusted files: the bytes of a Mesh read through the binary, byte-swapping or
// tolerant reader, then uploaded to the null device, drawn by sub-mesh, bounded, skinned, written back
// and compressed again. Whatever the bytes claim, no read may leave the stored bytes, the vertex block or
// the index buffer, and what loading keeps must agree with itself.
//
// Input: one byte of flags, then the object's bytes.
//   flags bits 0-1: the reader (0 binary, 1 byte-swapping, 2 tolerant, 3 tolerant over swapped data);
//   bit 2: the device cannot read half floats or signed bytes in vertices; bits 3-4: the compression
//   level the mesh is written back with.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Fuzz/TextureFuzzWorld.h"

namespace {

const TypeTree& StoredTree() {
    static TypeTree* tree = nullptr;
    if (tree == nullptr) {
        tree = new TypeTree();
        Object* sample = ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault);
        GenerateTypeTree(*sample, *tree, 0);
        DestroySingleObject(sample);
    }
    return *tree;
}

void Read(Object& object, int32_t reader, dynamic_array<uint8_t>& bytes) {
    ReadStoredObject(object, reader, bytes, StoredTree(), kMemBaseObject);
}

// What loading keeps lies inside what it allocated.
void CheckConsistent(const Mesh& mesh) {
    const VertexData& data = mesh.GetVertexData();
    if (data.GetData() != nullptr) {
        for (int32_t c = 0; c < kShaderChannelCount; ++c) {
            if (!data.HasChannel(c) || data.GetVertexCount() == 0) {
                continue;
            }
            const ChannelInfo& info = data.GetChannel(c);
            FUZZ_CHECK(info.stream < 4 && info.format < kChannelFormatCount && info.dimension <= 4);
            const StreamInfo& stream = data.GetStream(info.stream);
            const uint64_t end = uint64_t(stream.offset) + uint64_t(stream.stride) * (data.GetVertexCount() - 1) +
                                 info.offset + GetChannelFormatSize(info.format) * info.dimension;
            FUZZ_CHECK(end <= data.GetDataSize());
        }
    }
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i) {
        const SubMesh& subMesh = mesh.GetSubMesh(i);
        if (subMesh.indexCount != 0) {
            FUZZ_CHECK(uint64_t(subMesh.firstByte) + 2 * uint64_t(subMesh.indexCount) <= shared.indexBuffer.size());
        }
    }
    FUZZ_CHECK(shared.skin.empty() || shared.skin.size() == mesh.GetVertexCount());
}

void Exercise(Mesh& mesh, int32_t level) {
    CheckConsistent(mesh);
    mesh.RecalculateBounds();
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i) {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        mesh.GetIndices(i, indices);
        mesh.GetSubMeshIndexPointer(i);
    }
    mesh.GetBoneBounds();
    mesh.GetSkinInfluences(2);
    mesh.GetSkinInfluences(1);
    MeshBuffers buffers;
    mesh.GetMeshBuffers(buffers, 0xFF);
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i) {
        mesh.GetSubMeshForDrawing(i, true);
        mesh.GetSubMeshForDrawing(i, false);
    }
    mesh.GetSkinInfluenceBuffer(4);
    // Written back (compressed at the chosen level) and read again.
    mesh.SetMeshCompression(uint8_t(level));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(mesh, bytes, 0);
    Object* again = ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Read(*again, 0, bytes);
    CheckConsistent(*static_cast<Mesh*>(again));
    DestroySingleObject(again);
    mesh.AfterLoad(kDidLoadFromDisk);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartTextureFuzzWorld();
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    GetGraphicsCaps().hasHalfVertexFormat = (flags & 4) == 0;
    GetGraphicsCaps().hasByteVertexFormat = (flags & 4) == 0;
    GetGraphicsCaps().alwaysAvailableChannels = 0x86;
    const std::span<const uint8_t> rest = input.Rest();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(rest.data(), rest.data() + rest.size());

    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*mesh, flags & 3, bytes);
    Exercise(*mesh, (flags >> 3) & 3);
    DestroySingleObject(mesh);
    return 0;
}
