#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include <type_traits>

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
        transfer.Transfer(m_PathName, "m_PathName", 1);
    }
}
IMPLEMENT_OBJECT_TRANSFER(TextAsset)
