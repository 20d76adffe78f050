#include "Runtime/SceneManager/PreloadData.h"

#include "Runtime/Objects/ObjectTransfer.h"

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    TransferSharedStringArray(transfer, m_Dependencies, "m_Dependencies", GetMemoryLabel());
}
IMPLEMENT_OBJECT_TRANSFER(PreloadData)

void PreloadData::GetAssetInstanceIDs(dynamic_array<int32_t>& out) const {
    out.reserve(out.size() + m_Assets.size());
    for (const PPtr<Object>& asset : m_Assets) {
        out.push_back(asset.GetInstanceID());
    }
}
