#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The stored names of references to shader assets and variant collections. The classes sit in layers
// above the settings, which follow the references by identifier (the variant collections' warm-up).
struct ShaderAssetName {
    static constexpr const char* kClassName = "Shader";
};
struct ShaderVariantCollectionName {
    static constexpr const char* kClassName = "ShaderVariantCollection";
};
using ShaderReference = PPtr<ShaderAssetName>;
using ShaderVariantCollectionReference = PPtr<ShaderVariantCollectionName>;

// The shader of one built-in render path. Mode 0 switches the feature off (read only for deferred
// reflections); any other mode uses the shader.
struct BuiltinShaderSettings {
    ShaderReference m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class K>
    void Transfer(K& transfer);

    // Makes the render path's cached material (slot) use this shader: created on first use (hide flags
    // 61), re-targeted when the shader changed. A shader whose active sub-shader has fewer than
    // requiredPasses passes is reported and the slot left as it is; no shader leaves it too.
    void PrepareMaterial(PPtr<Direv::Material>& slot, int32_t requiredPasses) const;
};

struct PlatformShaderSettings {
    bool useScreenSpaceShadows = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    template <class K>
    void Transfer(K& transfer);
};

// The project-wide graphics manager (table slot 6): the built-in render paths' shaders, the shaders the
// build always carries, the preloaded variant collections and the per-platform switches.
class GraphicsSettings : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kGraphicsSettingsClassID;
    static constexpr const char* kClassName = "GraphicsSettings";
    enum BuiltinShaderKind : int32_t { kDeferred = 0, kDeferredReflections = 1, kLegacyDeferred = 2 };

    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    // The modes back to 1 and the platform switch off; shaders and lists stay.
    void Reset() override;
    void AfterLoad(AwakeFromLoadMode) override {}

    // Kinds other than 0, 1 and 2 answer the deferred shading record.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t kind);
    // Warms up, in list order, every preloaded collection that resolves.
    void WarmUpPreloadedShaders();
    // Class hooks: the camera registry lives from class initialisation to clean-up.
    static void InitializeClass();
    static void CleanupClass();

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    dynamic_array<ShaderReference> m_AlwaysIncludedShaders{kMemManager};
    dynamic_array<ShaderVariantCollectionReference> m_PreloadedShaders{kMemManager};
    PlatformShaderSettings m_ShaderSettings;

    DECLARE_OBJECT_TRANSFER()
};

// The manager of table slot 6; null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettings();
