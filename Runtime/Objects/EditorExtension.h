#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

// Registered base of named objects, game objects and components; nothing of its own in the player.
class EditorExtension : public Object {
public:
    static constexpr int32_t kClassID = kEditorExtensionClassID;
    static constexpr const char* kClassName = "EditorExtension";

    EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
};
