#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"

#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RendererTesting::RendererFixture;

TEST(RendererMaterialBinding, PathsBindToHashComponentAndFlags) {
    RendererMaterialAnimationBinding binding;
    struct Case {
        const char* path;
        bool pptr;
        bool binds;
        uint32_t attribute;
    };
    // The name part is the low 28 bits of the names' zlib CRC-32.
    const Case cases[] = {
        {"material._Color.a", false, true, 0x0DAF8B71u | (3u << 28) | 0x40000000u},
        {"material._Color.g", false, true, 0x0DAF8B71u | (1u << 28) | 0x40000000u},
        {"material._MainTex_ST.z", false, true, 0x0686C589u | (2u << 28)},
        {"material._MainTex_ST.x", false, true, 0x0686C589u},
        {"material._Glossiness", false, true, 0x80000000u | 0x03D467DDu},
        {"material._Color.rg", false, false, 0},
        {"material._Color.q", false, false, 0},
        {"material._Color.", false, false, 0},
        {"materials._Color.r", false, false, 0},
        {"material._Color.r", true, false, 0},
    };
    for (const Case& c : cases) {
        GenericBinding out;
        EXPECT_EQ(binding.GenerateBinding(c.path, c.pptr, out), c.binds) << c.path;
        if (c.binds) {
            EXPECT_EQ(out.attribute, c.attribute) << c.path;
        }
    }
}

TEST(RendererSlotBinding, OnlyObjectReferenceCurvesOnASlotBind) {
    RendererAnimationBinding binding;
    struct Case {
        const char* path;
        bool pptr;
        bool binds;
        uint32_t slot;
    };
    const Case cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},   {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0}, {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[2", true, false, 0},   {"m_Materials.Array.data[]", true, false, 0},
        {"m_Materials.Array.size]", true, false, 0},
    };
    for (const Case& c : cases) {
        GenericBinding out;
        EXPECT_EQ(binding.GenerateBinding(c.path, c.pptr, out), c.binds) << c.path << " " << c.pptr;
        if (c.binds) {
            EXPECT_EQ(out.attribute, c.slot) << c.path;
        }
    }
    uint32_t attribute = 0;
    EXPECT_EQ(binding.BindValueType(BoundCurve(), GenericBinding{4}, attribute), 21);
    EXPECT_EQ(attribute, 4u);
}

class RendererAnimationBindingTest : public RendererFixture {
protected:
    // The bound curve of a path, as the animation system makes it.
    BoundCurve Bind(const IAnimationBinding& binding, Renderer& renderer, const char* path, bool pptr = false) {
        GenericBinding generic;
        EXPECT_TRUE(binding.GenerateBinding(path, pptr, generic)) << path;
        BoundCurve curve{&renderer, 0};
        binding.BindValueType(curve, generic, curve.attribute);
        return curve;
    }

    RendererMaterialAnimationBinding properties;
    RendererAnimationBinding slots;
};

TEST_F(RendererAnimationBindingTest, SlotCurvesWriteAndReadOnlyExistingSlots) {
    MeshRenderer& renderer = MakeMeshRenderer();
    Direv::Material* first = MakeMaterial();
    Direv::Material* second = MakeMaterial();
    renderer.SetMaterialCount(2);
    renderer.SetMaterialID(first->GetInstanceID(), 0);

    const BoundCurve slot1 = Bind(slots, renderer, "m_Materials.Array.data[1]", true);
    slots.SetPPtrValue(slot1, second->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialID(1), second->GetInstanceID());
    EXPECT_EQ(slots.GetPPtrValue(slot1), second->GetInstanceID());

    const BoundCurve slot5 = Bind(slots, renderer, "m_Materials.Array.data[5]", true);
    slots.SetPPtrValue(slot5, second->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialCount(), 2) << "the list is not grown";
    EXPECT_EQ(slots.GetPPtrValue(slot5), 0);
    EXPECT_EQ(slots.GetFloatValue(slot1), 0.0f);
}

TEST_F(RendererAnimationBindingTest, PropertyCurvesStayWithTheirRenderer) {
    Direv::Material* shared = MakeMaterial();
    const FastPropertyName color("_Color");
    shared->SetColor(color, Vector4f(0.5f, 0.25f, 0.75f, 1.0f));
    MeshRenderer& animated = MakeMeshRenderer(true, "animated");
    MeshRenderer& other = MakeMeshRenderer(true, "other");
    for (MeshRenderer* renderer : {&animated, &other}) {
        renderer->SetMaterialID(shared->GetInstanceID(), 0);
    }

    const BoundCurve red = Bind(properties, animated, "material._Color.r");
    EXPECT_EQ(red.attribute & kMaterialAttributeProperty, uint32_t(color.index));
    EXPECT_FLOAT_EQ(properties.GetFloatValue(red), 0.5f) << "read from the material before any write";
    properties.SetFloatValue(red, 0.125f);
    EXPECT_FLOAT_EQ(properties.GetFloatValue(red), 0.125f);
    EXPECT_FLOAT_EQ(properties.GetFloatValue(Bind(properties, animated, "material._Color.b")), 0.0f)
        << "the renderer's vector starts from zeros";
    EXPECT_EQ(shared->GetColor(color), Vector4f(0.5f, 0.25f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(properties.GetFloatValue(Bind(properties, other, "material._Color.r")), 0.5f);
    EXPECT_EQ(other.GetCustomProperties(), nullptr);

    const ShaderPropertySheet* sheet = animated.GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    const int32_t hash = sheet->GetHash();
    const BoundCurve gloss = Bind(properties, animated, "material._Glossiness");
    properties.SetFloatValue(gloss, 0.9f);
    EXPECT_FLOAT_EQ(properties.GetFloatValue(gloss), 0.9f);
    EXPECT_NE(animated.GetCustomProperties()->GetHash(), hash) << "the hash follows each write";

    EXPECT_EQ(properties.GetFloatValue(Bind(properties, other, "material._Nowhere")), 0.0f);
    EXPECT_EQ(properties.GetFloatValue(Bind(properties, other, "material._Nowhere.y")), 0.0f);
}

TEST_F(RendererAnimationBindingTest, NamesNeverSeenBindToNoProperty) {
    MeshRenderer& renderer = MakeMeshRenderer();
    uint32_t attribute = 0;
    EXPECT_EQ(properties.BindValueType(BoundCurve{&renderer, 0}, GenericBinding{0x80000000u | 0x0ABCDEFu}, attribute),
              100002);
    EXPECT_EQ(attribute, 0x8FFFFFFFu);
    properties.SetFloatValue(BoundCurve{&renderer, attribute}, 1.0f);
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
}

std::vector<Vector4f> gEmissions;

TEST_F(RendererAnimationBindingTest, AnimatedEmissionReachesTheRealtimeLightmaps) {
    LightingServices lighting{};
    lighting.hasRealtimeGI = [] { return true; };
    lighting.updateRendererEmission = [](BaseRenderer&, const Vector4f& color) { gEmissions.push_back(color); };
    SetLightingServices(lighting);
    gEmissions.clear();
    MeshRenderer& renderer = MakeMeshRenderer();
    const BoundCurve red = Bind(properties, renderer, "material._EmissionColor.r");
    const BoundCurve blue = Bind(properties, renderer, "material._EmissionColor.b");

    properties.SetFloatValue(blue, 2.0f);
    EXPECT_TRUE(gEmissions.empty()) << "without a dynamic lightmap";
    renderer.SetDynamicLightmapIndex(0);
    properties.SetFloatValue(red, 1.0f);
    EXPECT_TRUE(gEmissions.empty()) << "only the third component tells the runtime";
    properties.SetFloatValue(blue, 3.0f);
    ASSERT_EQ(gEmissions.size(), 1u);
    EXPECT_EQ(gEmissions[0], Vector4f(1, 0, 3, 0));
    SetLightingServices(LightingServices{});
}

class RecordingAnimation : public IAnimation {
public:
    void RegisterAnimationBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) override {
        registrations.push_back({classID, kind, binding});
    }
    struct Registration {
        int32_t classID, kind;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};

TEST_F(RendererAnimationBindingTest, BothBindingsAreRegisteredForRenderersAndLetGo) {
    RendererAnimationBinding::Unregister();
    RecordingAnimation animation;
    SetAnimationModule(&animation);
    RendererAnimationBinding::Register();
    ASSERT_EQ(animation.registrations.size(), 2u);
    EXPECT_EQ(animation.registrations[0].classID, 25);
    EXPECT_EQ(animation.registrations[0].kind, 21);
    EXPECT_EQ(animation.registrations[1].classID, 25);
    EXPECT_EQ(animation.registrations[1].kind, 22);
    GenericBinding generic;
    EXPECT_TRUE(animation.registrations[1].binding->GenerateBinding("material._Color.r", false, generic));
    RendererAnimationBinding::Unregister();
    ASSERT_EQ(animation.registrations.size(), 4u);
    EXPECT_EQ(animation.registrations[2].binding, nullptr);
    EXPECT_EQ(animation.registrations[3].binding, nullptr);
    SetAnimationModule(nullptr);
}

} // namespace
