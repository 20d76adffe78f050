#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"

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

GraphicsSettings* GetGraphicsSettings() {
    return static_cast<GraphicsSettings*>(GetManagerFromTable(kGraphicsSettings));
}
