#pragma once

#include "Runtime/Serialize/SerializedFile.h"

class Object;

// What a serialized file's read needs of an engine object.
class ObjectReadAccess final : public SerializedObjectAccess {
public:
    explicit ObjectReadAccess(Object& object) : m_Object(object) {}

    int32_t RuntimeClassID() const override;
    MemoryLabel Label() const override;
    void GenerateTypeTree(TypeTree& tree, uint32_t flags) override;
    void ResetToDefaults() override;
    void Read(BinaryStreamReader& reader) override;
    void Read(SwappedBinaryStreamReader& reader) override;
    void Read(TolerantReader& reader) override;
    void SetPersistent(bool persistent) override;
    void SetAllHideFlags() override;
    // The script-component and built-in-class messages.
    void ReportSizeMismatch(int32_t storedClassID, uint32_t expected, uint64_t bytesRead) override;

private:
    Object& m_Object;
};
