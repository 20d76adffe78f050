#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Merges vertices whose positions are equal (float equality, so -0 and 0 meet) and rewrites the
// 16-bit indices to the merged vertices; remap gets each input vertex's index after welding. False
// when nothing merged (the vertices and indices stay as they were). An index at or beyond the vertex
// count makes the call refuse: it reports and answers false without changing anything.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap);
