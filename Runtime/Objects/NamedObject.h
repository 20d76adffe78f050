#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Utilities/SharedString.h"

// An object with a name (`m_Name`), kept under the object's memory label. Abstract.
class NamedObject : public EditorExtension {
public:
    static constexpr int32_t kClassID = kNamedObjectClassID;
    static constexpr const char* kClassName = "NamedObject";

    NamedObject(MemoryLabel label, ObjectCreationMode mode);

    const char* GetName() const override { return m_Name.c_str(); }
    // Replaces the name only when the text differs.
    void SetName(const char* name) override;
    int32_t GetClassID() const override { return kClassID; }

    DECLARE_OBJECT_TRANSFER()

protected:
    SharedString m_Name;
};
