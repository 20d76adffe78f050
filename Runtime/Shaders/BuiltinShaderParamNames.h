#pragma once

#include <cstdint>

// Names of the parameters whose values the graphics device supplies. One table holds every name in the
// order instance matrices, "", matrices, "", vectors, "", textures, ""; each kind also has a list sorted
// by name (aliases included) for the first resolution of a name.
namespace BuiltinShaderParamNames {

constexpr int32_t kVectorCount = 118;
constexpr int32_t kMatrixCount = 17;
constexpr int32_t kTextureCount = 24;
constexpr int32_t kInstanceMatrixCount = 6;
constexpr int32_t kVectorAliasCount = 16;
constexpr int32_t kMatrixAliasCount = 5;
constexpr int32_t kTableSize = kInstanceMatrixCount + 1 + kMatrixCount + 1 + kVectorCount + 1 + kTextureCount + 1;
constexpr int32_t kInstanceMatrixStart = 0;
constexpr int32_t kMatrixStart = kInstanceMatrixStart + kInstanceMatrixCount + 1;
constexpr int32_t kVectorStart = kMatrixStart + kMatrixCount + 1;
constexpr int32_t kTextureStart = kVectorStart + kVectorCount + 1;
static_assert(kTableSize == 169 && kMatrixStart == 7 && kVectorStart == 25 && kTextureStart == 144);

// The whole table, kTableSize entries.
const char* const* GetNameTable();

// Builds the sorted lists (nothing when built already); Cleanup drops them.
void Build();
void Cleanup();
bool IsBuilt();

// Index of a name (aliases give their slot), or -1. Valid once built.
int32_t FindVector(const char* name);
int32_t FindMatrix(const char* name);
int32_t FindTexture(const char* name);
int32_t FindInstanceMatrix(const char* name);

// Slot of a name within one kind's part of the table (start and count of that kind), aliases not
// included; -1 when absent. Needs no Build.
int32_t FindInTable(int32_t start, int32_t count, const char* name);

// Name of a slot; null out of range.
const char* GetVectorName(int32_t index);
const char* GetMatrixName(int32_t index);
const char* GetTextureName(int32_t index);
const char* GetInstanceMatrixName(int32_t index);

} // namespace BuiltinShaderParamNames
