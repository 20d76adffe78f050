#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Shaders/Materials/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StringUtility.h"

#include <string>
#include <vector>

template <class K>
void BuiltinShaderSettings::Transfer(K& transfer) {
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

template <class K>
void PlatformShaderSettings::Transfer(K& transfer) {
    transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
    transfer.Align();
}

void BuiltinShaderSettings::PrepareMaterial(PPtr<Direv::Material>& slot, int32_t requiredPasses) const {
    Shader* shader = PPtr<Shader>(m_Shader.GetInstanceID()).Dereference();
    if (shader == nullptr) {
        return;
    }
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    const RuntimeSubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (active == nullptr || active->GetPassCount() < requiredPasses) {
        const std::string message =
            FormatString("This custom render path shader needs to have at least %i passes.", requiredPasses);
        ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, shader->GetInstanceID(), 0, 0);
        return;
    }
    Direv::Material* material = slot.Dereference();
    if (material == nullptr) {
        slot = PPtr<Direv::Material>(Direv::Material::CreateForShader(shader, 61));
    } else if (material->GetShader() != shader) {
        material->SetShader(shader);
    }
}

GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void GraphicsSettings::Reset() {
    GlobalGameManager::Reset();
    m_Deferred.m_Mode = m_DeferredReflections.m_Mode = m_LegacyDeferred.m_Mode = 1;
    m_ShaderSettings.useScreenSpaceShadows = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t kind) {
    switch (kind) {
        case kDeferredReflections:
            return m_DeferredReflections;
        case kLegacyDeferred:
            return m_LegacyDeferred;
        default:
            return m_Deferred;
    }
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_ShaderSettings, "m_ShaderSettings");
}
IMPLEMENT_OBJECT_TRANSFER(GraphicsSettings)

void GraphicsSettings::WarmUpPreloadedShaders() {
    std::vector<int32_t> ids;
    for (const ShaderVariantCollectionReference& reference : m_PreloadedShaders) {
        ids.push_back(reference.GetInstanceID());
    }
    WarmUpShaderVariantCollections(ids.data(), ids.size());
}

void GraphicsSettings::InitializeClass() {
    CreateCameraRegistry();
    CreateHaloManager();
}

void GraphicsSettings::CleanupClass() {
    DestroyHaloManager();
    DestroyCameraRegistry();
}

GraphicsSettings* GetGraphicsSettings() {
    return static_cast<GraphicsSettings*>(GetManagerFromTable(kGraphicsSettings));
}
