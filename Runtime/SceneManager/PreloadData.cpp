#include "Runtime/SceneManager/PreloadData.h"

#include "Runtime/Objects/ObjectTransfer.h"

#include <type_traits>

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        std::vector<EngineString, LabelAllocator<EngineString, kMemTempAlloc>> dependencies;
        for (const SharedString& dependency : m_Dependencies) {
            dependencies.emplace_back(dependency.c_str());
        }
        transfer.Transfer(dependencies, "m_Dependencies");
        if constexpr (TransferFunction::kIsReading) {
            m_Dependencies.clear();
            for (const EngineString& dependency : dependencies) {
                m_Dependencies.emplace_back(dependency.c_str(), GetMemoryLabel());
            }
        }
    }
}
IMPLEMENT_OBJECT_TRANSFER(PreloadData)

void PreloadData::GetAssetInstanceIDs(dynamic_array<int32_t>& out) const {
    out.reserve(out.size() + m_Assets.size());
    for (const PPtr<Object>& asset : m_Assets) {
        out.push_back(asset.GetInstanceID());
    }
}
