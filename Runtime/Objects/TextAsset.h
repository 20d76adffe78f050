#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Utilities/EngineString.h"

// A text or binary asset: the base of script assets and of shader assets.
class TextAsset : public NamedObject {
public:
    static constexpr int32_t kClassID = kTextAssetClassID;
    static constexpr const char* kClassName = "TextAsset";

    TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int32_t GetClassID() const override { return kClassID; }
    // Stores the text without re-import.
    bool SetScriptText(const char* text) {
        m_Script = text;
        return true;
    }
    // Replaces the text; classes built from their text (shaders) rebuild.
    virtual bool SetScript(const char* text) { return SetScriptText(text); }
    const EngineString& GetScriptText() const { return m_Script; }
    virtual EngineString GetScriptClassName() const { return EngineString(); }
    const EngineString& GetPathName() const { return m_PathName; }

    DECLARE_OBJECT_TRANSFER()

protected:
    EngineString m_Script;
    EngineString m_PathName;
};
