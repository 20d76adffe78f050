#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"

#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

RendererAnimationBinding* gSlotBinding = nullptr;
RendererMaterialAnimationBinding* gPropertyBinding = nullptr;

constexpr const char kSlotPrefix[] = "m_Materials.Array.data[";
constexpr const char kPropertyPrefix[] = "material.";
// The identifier an unresolved name binds to (-1 cut to 28 bits).
constexpr uint32_t kUnresolvedProperty = kMaterialAttributeProperty;

Renderer* RendererOf(const BoundCurve& curve) {
    return dynamic_cast<Renderer*>(curve.target);
}

bool IsFloatAttribute(uint32_t attribute) {
    return (attribute & kMaterialAttributeFloat) != 0;
}

int32_t ComponentOf(uint32_t attribute) {
    return int32_t((attribute >> kMaterialAttributeComponentShift) & 3u);
}

// The value a sheet holds for the attribute's property (read back as the sheet's reads do); false when the
// sheet lacks it.
bool ReadSheet(const ShaderPropertySheet& sheet, FastPropertyName name, uint32_t attribute, float& out) {
    const int32_t kind = IsFloatAttribute(attribute) ? kShaderPropFloat : kShaderPropVector;
    for (int32_t i = sheet.GetKindBound(kind), end = sheet.GetKindBound(kind + 1); i < end; ++i) {
        if (sheet.GetName(i).index != name.index) {
            continue;
        }
        out = kind == kShaderPropFloat ? sheet.GetFloatAt(i) : sheet.GetVectorAt(i)[ComponentOf(attribute)];
        return true;
    }
    return false;
}

void RegisterPropertyName(const std::string& name) {
    if (ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::GetID(name.c_str());
    }
}

} // namespace

// --- Material slots ---

bool RendererAnimationBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const {
    if (path == nullptr || !isPPtrCurve || std::strchr(path, ']') == nullptr ||
        std::strncmp(path, kSlotPrefix, sizeof(kSlotPrefix) - 1) != 0) {
        return false;
    }
    const char* digits = path + sizeof(kSlotPrefix) - 1;
    char* end = nullptr;
    const long slot = std::strtol(digits, &end, 10);
    if (end == digits || slot < 0 || slot > 0x7FFFFFFF) {
        return false;
    }
    out.attribute = uint32_t(slot);
    return true;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& curve, int32_t instanceID) const {
    Renderer* renderer = RendererOf(curve);
    if (renderer != nullptr && int64_t(curve.attribute) < renderer->GetMaterialCount()) {
        renderer->SetMaterialID(instanceID, int32_t(curve.attribute));
    }
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& curve) const {
    const Renderer* renderer = RendererOf(curve);
    if (renderer == nullptr || int64_t(curve.attribute) >= renderer->GetMaterialCount()) {
        return 0;
    }
    return renderer->GetMaterialID(int32_t(curve.attribute));
}

void RendererAnimationBinding::Register() {
    IAnimation* animation = GetAnimationModule();
    if (animation == nullptr || gSlotBinding != nullptr) {
        return;
    }
    gSlotBinding = new RendererAnimationBinding();
    gPropertyBinding = new RendererMaterialAnimationBinding();
    animation->RegisterAnimationBinding(Renderer::kClassID, RendererAnimationBinding::kBindingKind, gSlotBinding);
    animation->RegisterAnimationBinding(Renderer::kClassID, RendererMaterialAnimationBinding::kBindingKind,
                                        gPropertyBinding);
}

void RendererAnimationBinding::Unregister() {
    if (gSlotBinding == nullptr) {
        return;
    }
    // The module must not keep bindings that are gone.
    if (IAnimation* animation = GetAnimationModule()) {
        animation->RegisterAnimationBinding(Renderer::kClassID, RendererAnimationBinding::kBindingKind, nullptr);
        animation->RegisterAnimationBinding(Renderer::kClassID, RendererMaterialAnimationBinding::kBindingKind,
                                            nullptr);
    }
    delete gSlotBinding;
    delete gPropertyBinding;
    gSlotBinding = nullptr;
    gPropertyBinding = nullptr;
}

// --- Material properties ---

bool RendererMaterialAnimationBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const {
    if (path == nullptr || isPPtrCurve || std::strncmp(path, kPropertyPrefix, sizeof(kPropertyPrefix) - 1) != 0) {
        return false;
    }
    const std::string part(path + sizeof(kPropertyPrefix) - 1);
    const size_t dot = part.find('.');
    if (dot == std::string::npos) {
        RegisterPropertyName(part);
        out.attribute =
            kMaterialAttributeFloat | (ShaderPropertyName::NameHash(part.c_str()) & kMaterialAttributeProperty);
        return true;
    }
    const std::string name = part.substr(0, dot);
    RegisterPropertyName(name);
    if (part.size() != dot + 2) {
        return false;
    }
    static constexpr char kVectorLetters[] = "xyzw";
    static constexpr char kColorLetters[] = "rgba";
    const char letter = part[dot + 1];
    uint32_t attribute = ShaderPropertyName::NameHash(name.c_str()) & kMaterialAttributeProperty;
    if (const char* found = std::strchr(kVectorLetters, letter); found != nullptr && letter != '\0') {
        attribute |= uint32_t(found - kVectorLetters) << kMaterialAttributeComponentShift;
    } else if (const char* colour = std::strchr(kColorLetters, letter); colour != nullptr && letter != '\0') {
        attribute |=
            (uint32_t(colour - kColorLetters) << kMaterialAttributeComponentShift) | kMaterialAttributeColorComponent;
    } else {
        return false;
    }
    out.attribute = attribute;
    return true;
}

int32_t RendererMaterialAnimationBinding::BindValueType(const BoundCurve&, const GenericBinding& generic,
                                                        uint32_t& attribute) const {
    FastPropertyName property;
    ShaderPropertyName::FindByNameHash(property, generic.attribute & kMaterialAttributeProperty);
    attribute = (uint32_t(property.index) & kMaterialAttributeProperty) | (generic.attribute & kMaterialAttributeFlags);
    return kFloatValueType;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& curve, float value) const {
    Renderer* renderer = RendererOf(curve);
    const uint32_t property = curve.attribute & kMaterialAttributeProperty;
    // A name never registered has no property to write.
    if (renderer == nullptr || property == kUnresolvedProperty) {
        return;
    }
    const FastPropertyName name{int32_t(property)};
    ShaderPropertySheet& sheet = renderer->GetWritablePropertySheet();
    if (IsFloatAttribute(curve.attribute)) {
        sheet.SetFloat(name, 0, value);
    } else {
        sheet.SetVectorComponent(name, ComponentOf(curve.attribute), Vector4f(0, 0, 0, 0), 0, value);
    }
    sheet.UpdateHash();

    // The emission a real-time lightmap holds follows the animated colour.
    const LightingServices& lighting = GetLightingServices();
    if (ComponentOf(curve.attribute) == 2 && !IsFloatAttribute(curve.attribute) &&
        std::strcmp(ShaderPropertyName::GetName(name.index), "_EmissionColor") == 0 &&
        renderer->GetDynamicLightmapIndex() <= 0xFFFD && lighting.hasRealtimeGI()) {
        for (int32_t i = sheet.GetKindBound(kShaderPropVector), end = sheet.GetKindBound(kShaderPropVector + 1);
             i < end; ++i) {
            if (sheet.GetName(i).index == name.index) {
                lighting.updateRendererEmission(*renderer, sheet.GetVectorAt(i));
                break;
            }
        }
    }
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& curve) const {
    Renderer* renderer = RendererOf(curve);
    if (renderer == nullptr) {
        return 0.0f;
    }
    const FastPropertyName name(int32_t(curve.attribute & kMaterialAttributeProperty));
    float value = 0.0f;
    if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
        sheet != nullptr && ReadSheet(*sheet, name, curve.attribute, value)) {
        return value;
    }
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot) {
        Direv::Material* material = renderer->GetMaterial(slot);
        if (material == nullptr || !material->HasProperty(name)) {
            continue;
        }
        if (const ShaderPropertySheet* built = material->GetBuiltProperties();
            built != nullptr && ReadSheet(*built, name, curve.attribute, value)) {
            return value;
        }
    }
    return 0.0f;
}
