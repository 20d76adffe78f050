#pragma once

#include <cstdint>
#include <map>

// Tag texts of shaders and passes ("LightMode", "Queue", their values) as identifiers from one
// registry whose texts compare case-insensitively. Main thread; no lock.
using ShaderTagID = int32_t;
using ShaderTagMap = std::map<ShaderTagID, ShaderTagID>;

// Registers the twelve built-in tags as 0-11 (nothing when the registry holds them already).
void RegisterBuiltinShaderTags();
void CleanupShaderTags();
// Identifier of a text, registering it when new.
ShaderTagID GetShaderTagID(const char* text);
// The text an identifier was registered with; "<unknown tag>" when unknown.
const char* GetShaderTagName(ShaderTagID id);
