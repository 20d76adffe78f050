#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"

#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/Graphics/Procedural/SubstanceSystem.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Utilities/StringUtility.h"

#include <type_traits>

// ---- Stored forms of the inputs ----

template <class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer) {
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template <class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer) {
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template <class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer) {
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    // A set of UIDs is stored as an array in ascending order.
    std::vector<uint32_t> altered(alteredTexturesUID.begin(), alteredTexturesUID.end());
    transfer.TransferWithTypeString(altered, "alteredTexturesUID", "set");
    if constexpr (TransferFunction::kIsReading) {
        alteredTexturesUID = std::set<uint32_t>(altered.begin(), altered.end());
    }
    transfer.Transfer(enumValues, "enumValues");
    if constexpr (TransferFunction::kIsReading) {
        flags = (flags & ~(kSubstanceInputHint | kSubstanceInputPush)) | kSubstanceInputPush;
    }
}

// ---- The material ----

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Direv::Material(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() = default;

ProceduralMaterial* ProceduralMaterial::Create(MemoryLabel label) {
    auto* material = static_cast<ProceduralMaterial*>(
        RegisterRuntimeObject(ProduceObjectOfClass<ProceduralMaterial>(label, kCreateObjectDefault)));
    material->Reset();
    // A run-time copy gets no after-load step, so its state learns its identifier here.
    material->m_State.materialID = material->GetInstanceID();
    return material;
}

void ProceduralMaterial::CleanupBeforeDestroy() {
    Direv::Material::CleanupBeforeDestroy();
    ReleaseLinkedData();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && HasFlag(kProceduralAnimated)) {
        system->RemoveAnimated(GetInstanceID());
    }
}

void ProceduralMaterial::AfterLoad(AwakeFromLoadMode mode) {
    Direv::Material::AfterLoad(mode);
    m_State.materialID = GetInstanceID();
    LoadReferences();
    FixAlphaSourceUIDs();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr) {
        return;
    }
    const int32_t behavior = m_State.loadingBehavior;
    if ((behavior == LoadGenerate || behavior == LoadGenerateCached) && !HasFlag(kProceduralBroken)) {
        m_PendingGenerations = 1;
        QueueSubstance(*this, false);
    }
    if (HasFlag(kProceduralAnimated) && !system->IsAnimated(m_State.materialID)) {
        system->AddAnimated(*this);
    }
}

void ProceduralMaterial::LoadReferences() {
    if (m_Textures.empty()) {
        m_State.flags |= kProceduralBroken;
        return;
    }
    Object* package = m_SubstancePackage.Dereference();
    if (package != nullptr) {
        m_State.SetPackageData(SubstanceArchive::GetPackageData(package->GetInstanceID()));
    } else {
        m_SubstancePackage = PPtr<Object>();
        if (m_State.loadingBehavior == BakeAndDiscard) {
            m_State.SetPackageData(nullptr);
        } else {
            m_State.flags |= kProceduralBroken;
            return;
        }
    }
    size_t imageIndex = 0;
    for (SubstanceInput& input : m_State.inputs) {
        if (input.internalType != 5) {
            continue;
        }
        Texture2D* texture = input.value.texture.Dereference();
        if (texture == nullptr) {
            input.value.texture = PPtr<Texture2D>();
        }
        if (m_State.imageInputs.size() <= imageIndex) {
            m_State.imageInputs.emplace_back();
        }
        m_State.imageInputs[imageIndex].textureID = texture != nullptr ? texture->GetInstanceID() : 0;
        ++imageIndex;
    }
    m_State.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i) {
        ProceduralTexture* texture = m_Textures[i].Dereference();
        if (texture == nullptr) {
            m_Textures[i] = PPtr<ProceduralTexture>();
            m_State.outputs[i] = ProceduralOutputDesc();
            m_State.flags |= kProceduralBroken;
            return;
        }
        ProceduralOutputDesc& desc = m_State.outputs[i];
        desc = texture->GetOutputDesc();
        desc.hasPixels = texture->HasUploadedSize();
        desc.usageMode = texture->GetLightmapFormat();
        if (texture->GetOwner() == nullptr) {
            texture->SetOwner(this);
        }
    }
}

void ProceduralMaterial::FixAlphaSourceUIDs() {
    for (ProceduralOutputDesc& output : m_State.outputs) {
        if (output.alphaSource == 0 || (output.alphaSourceUID >> 32) != 0) {
            continue;
        }
        for (const ProceduralOutputDesc& source : m_State.outputs) {
            if (source.type == output.alphaSource) {
                output.alphaSourceUID =
                    (source.substanceTextureUID & ~0xFFFFFFFFull) | (output.alphaSourceUID & 0xFFFFFFFFull);
                break;
            }
        }
    }
}

ProceduralMaterial* ProceduralMaterial::Clone() {
    ProceduralMaterial* copy = Create(GetMemoryLabel());
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_State.prototypeName = m_State.prototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_GenerateMipmaps = m_GenerateMipmaps;
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_State.inputs = m_State.inputs;
    copy->m_State.SetPackageData(m_State.packageData);
    copy->m_State.loadingBehavior = m_State.loadingBehavior;
    copy->m_State.hash = m_State.hash;
    const uint32_t kept = m_State.flags & ~(kProceduralRecreateTextures | kProceduralLinkedConstants | kProceduralCopy);
    copy->m_State.flags = kept | kProceduralCopy | kProceduralRecreateTextures;
    if (!HasFlag(kProceduralFrozen)) {
        copy->LoadReferences();
    }
    return copy;
}

void ProceduralMaterial::ReleaseLinkedData() {
    SubstanceSystem* system = GetSubstanceSystem();
    if (m_State.IsLinked() && system != nullptr) {
        system->UnregisterMaterial(m_State.linkedData->handle, m_State.materialID);
    }
    m_State.SetLinkedData(nullptr);
    m_State.SetPackageData(nullptr);
    for (ProceduralImageInput& image : m_State.imageInputs) {
        image.FreeBuffer();
    }
    m_State.MarkAllInputsForPush();
    m_State.flags |= kProceduralRegenerateAll;
}

SubstanceInput* ProceduralMaterial::FindInput(const char* name) {
    for (SubstanceInput& input : m_State.inputs) {
        if (input.name == name) {
            return &input;
        }
    }
    for (SubstanceInput& input : m_State.inputs) {
        if (input.label == name) {
            return &input;
        }
    }
    return nullptr;
}

bool ProceduralMaterial::CheckFrozen(const char* operation) {
    if (!HasFlag(kProceduralFrozen)) {
        return false;
    }
    std::string message = FormatString(
        "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used anymore.",
        GetName(), operation);
    ScriptingRaiseInvalidOperationException(message.c_str());
    // Without the scripting glue nobody can catch the exception: the refusal is reported instead.
    ReportError(message.c_str(), GetInstanceID());
    return true;
}

SubstanceHandle* ProceduralMaterial::GetHandle() const {
    return m_State.linkedData != nullptr ? m_State.linkedData->handle : nullptr;
}

// ---- Transfer ----

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer) {
    Direv::Material::Transfer(transfer);
    transfer.SetVersion(3);
    TransferProceduralFields(transfer);
}

template <class TransferFunction>
void ProceduralMaterial::TransferProceduralFields(TransferFunction& transfer) {
    constexpr bool kTolerant = std::is_same_v<TransferFunction, TolerantReader>;
    if (kTolerant && transfer.IsVersionAtMost(2)) {
        int32_t maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = maximumSize;
        m_Height = maximumSize;
    } else {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    if constexpr (kTolerant) {
        m_GenerateMipmaps = true; // an absent field keeps this
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_State.flags, "m_Flags");
    if constexpr (TransferFunction::kIsReading) {
        m_State.loadingBehavior = static_cast<int32_t>(m_State.flags & kProceduralLoadingBehaviorBit);
        m_State.flags &= ~(kProceduralLoadingBehaviorBit | kProceduralInputsChanged | kProceduralRegenerateAll);
        m_State.flags |= kProceduralRegenerateAll;
    }
    if constexpr (TransferFunction::kIsWriting) {
        m_State.flags &= ~kProceduralInputsChanged;
    }
    transfer.Transfer(m_State.loadingBehavior, "m_LoadingBehavior");
    transfer.TransferWithTypeString(m_SubstancePackage, "m_SubstancePackage", "PPtr<SubstanceArchive>");
    transfer.Transfer(m_State.inputs, "m_Inputs");
    transfer.Transfer(m_State.prototypeName, "m_PrototypeName");
    transfer.Align();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_State.hash, "m_Hash");
    if (m_State.prototypeName.empty()) {
        m_State.prototypeName = GetName();
    }
}

IMPLEMENT_OBJECT_TRANSFER(ProceduralMaterial)
