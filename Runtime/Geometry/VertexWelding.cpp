// Welding hashes each position into a power-of-two bucket table built for the call; a bucket chains
// the kept vertices through one link per vertex, so the whole working set is one allocation.
#include "Runtime/Geometry/VertexWelding.h"

#include "Runtime/Logging/LogReporter.h"

#include <bit>
#include <cstring>
#include <memory>

namespace {

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t Bucket(const Vector3f& v, uint32_t mask) {
    uint32_t h = (Bits(v.x) + 11u * Bits(v.y) - 17u * Bits(v.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

} // namespace

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap) {
    const size_t count = vertices.size();
    // Indices come from mesh data; one past the vertices would read outside the remap table.
    for (uint16_t index : indices) {
        if (index >= count) {
            ReportError("WeldVertices: an index refers past the last vertex; the mesh is left unwelded.");
            return false;
        }
    }
    remap.resize_initialized(count, 0);
    const uint32_t buckets = std::bit_ceil(static_cast<uint32_t>(count > 0 ? count : 1));
    std::unique_ptr<int32_t[]> table(new int32_t[buckets + count]);
    int32_t* heads = table.get();
    int32_t* links = heads + buckets;
    for (uint32_t i = 0; i < buckets; ++i) {
        heads[i] = -1;
    }

    int32_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vector3f position = vertices[i];
        const uint32_t bucket = Bucket(position, buckets - 1);
        int32_t found = -1;
        for (int32_t f = heads[bucket]; f != -1; f = links[f]) {
            const Vector3f& other = vertices[static_cast<size_t>(f)];
            if (other.x == position.x && other.y == position.y && other.z == position.z) {
                found = f;
                break;
            }
        }
        if (found != -1) {
            remap[i] = found;
            continue;
        }
        remap[i] = kept;
        vertices[static_cast<size_t>(kept)] = position;
        links[kept] = heads[bucket];
        heads[bucket] = kept;
        ++kept;
    }
    table.reset();
    if (static_cast<size_t>(kept) == count) {
        return false;
    }
    vertices.resize_uninitialized(static_cast<size_t>(kept));
    for (uint16_t& index : indices) {
        index = static_cast<uint16_t>(remap[index]);
    }
    return true;
}
