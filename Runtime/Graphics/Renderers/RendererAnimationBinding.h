#pragma once

// The animation bindings of renderers (class 25 and every subclass): which material sits in a slot
// (object-reference curves on "m_Materials.Array.data[N]") and per-renderer material property values
// (float curves on "material.<name>" or "material.<name>.<component>"), written into the renderer's own
// property sheet so the shared material never changes.

#include "Runtime/Player/ModuleInterfaces.h"

#include <cstdint>

// Material slots; the attribute is the slot index.
class RendererAnimationBinding : public IAnimationBinding {
public:
    static constexpr int32_t kBindingKind = 21;
    static constexpr int32_t kMaterialValueType = 21;

    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& curve, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& curve) const override;
    bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const override;
    int32_t BindValueType(const BoundCurve&, const GenericBinding& generic, uint32_t& attribute) const override {
        attribute = generic.attribute;
        return kMaterialValueType;
    }

    // Class start-up (when the animation module is there) and shutdown: both bindings.
    static void Register();
    static void Unregister();
};

// Material property attribute: bit 31 float property (else one component of a vector), bit 30 the
// component was named as a colour's, bits 28-29 the component, bits 0-27 the name's hash (generic) or
// its property identifier (bound).
enum : uint32_t {
    kMaterialAttributeFloat = 0x80000000u,
    kMaterialAttributeColorComponent = 0x40000000u,
    kMaterialAttributeComponentShift = 28,
    kMaterialAttributeFlags = 0xF0000000u,
    kMaterialAttributeProperty = 0x0FFFFFFFu,
};

class RendererMaterialAnimationBinding : public IAnimationBinding {
public:
    static constexpr int32_t kBindingKind = 22;
    static constexpr int32_t kFloatValueType = 100002;

    float GetFloatValue(const BoundCurve& curve) const override;
    void SetFloatValue(const BoundCurve& curve, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const override;
    int32_t BindValueType(const BoundCurve& curve, const GenericBinding& generic, uint32_t& attribute) const override;
};
