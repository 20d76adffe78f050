#pragma once

// Stand-ins for asset classes this engine lists but does not build, shared by the loading tests. Tests
// give their factories with a ClassFactoryScope.
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include <cstdint>
#include <vector>

namespace SceneTests {

// A texture that records the order in which textures are read.
class StandInTexture : public NamedObject {
public:
    static constexpr int32_t kClassID = kTexture2DClassID;
    static constexpr const char* kClassName = "Texture2D";
    StandInTexture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()
    int32_t value = 0;
    static inline std::vector<int32_t> reads;
};

class StandInScript : public NamedObject {
public:
    static constexpr int32_t kClassID = kVelaScriptClassID;
    static constexpr const char* kClassName = "VelaScript";
    StandInScript(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
};

} // namespace SceneTests
