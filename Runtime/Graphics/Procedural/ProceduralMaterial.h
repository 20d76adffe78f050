#pragma once

#include "Runtime/Graphics/Procedural/ProceduralMaterialState.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <cstdint>
#include <vector>

class ProceduralTexture;

// A value given to an input: four scalars and a texture instance ID.
struct SubstanceInputValue {
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t textureID = 0;
};

// A material whose textures the Substance engine generates from a package's graph and the inputs. It
// exists only as a run-time copy (Clone) or through Create; files cannot make one. Main thread; the
// worker sees only copies of its state.
class ProceduralMaterial : public Direv::Material {
public:
    static constexpr int32_t kClassID = kProceduralMaterialClassID;
    static constexpr const char* kClassName = "ProceduralMaterial";

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    static ProceduralMaterial* Create(MemoryLabel label);

    int32_t GetClassID() const override { return kClassID; }
    // The clean-up: the material's, the link's release, and the animated list.
    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_TRANSFER()

    void LoadReferences();
    void FixAlphaSourceUIDs();
    // The material instancing's copy: a run-time copy that relinks and makes its own textures.
    ProceduralMaterial* Clone();
    void ReleaseLinkedData();
    // By "name", then by "label"; null when neither matches.
    SubstanceInput* FindInput(const char* name);
    // Raises "InvalidOperationException" when frozen (through the scripting glue); answers whether it is.
    bool CheckFrozen(const char* operation);
    // Null while unlinked.
    SubstanceHandle* GetHandle() const;

    // --- Requests and input changes.
    void Rebuild();
    void RecreateTextures();
    void SetInputValueByName(const char* name, const SubstanceInputValue& value);
    void SetInputValue(SubstanceInput& input, const SubstanceInputValue& value);
    bool CheckBakeAndDiscard();
    // t: seconds of the time manager.
    void UpdateAnimation(float t);
    // The texture reload's step for every live procedural material.
    static void ReloadAll(bool unload, bool load);
    void ApplyState(const ProceduralMaterialState& snapshot);

    ProceduralMaterialState& GetState() { return m_State; }
    const ProceduralMaterialState& GetState() const { return m_State; }
    bool HasFlag(uint32_t flag) const { return m_State.Has(flag); }
    void SetFlags(uint32_t flags) { m_State.flags = flags; }
    int32_t GetPendingGenerations() const { return m_PendingGenerations; }
    void SetPendingGenerations(int32_t count) { m_PendingGenerations = count; }
    void AddPendingGenerations(int32_t delta) { m_PendingGenerations += delta; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    PPtr<Object>& GetSubstancePackage() { return m_SubstancePackage; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t milliseconds) { m_AnimationUpdateRate = milliseconds; }
    float GetLastTime() const { return m_LastTime; }

private:
    template <class TransferFunction>
    void TransferProceduralFields(TransferFunction& transfer);

    int32_t m_PendingGenerations = 0;
    PPtr<Object> m_SubstancePackage; // stored as "PPtr<SubstanceArchive>"
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialState m_State;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastTime = 0.0f;
};
