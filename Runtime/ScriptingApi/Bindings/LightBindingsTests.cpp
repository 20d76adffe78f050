#include "Runtime/ScriptingApi/Bindings/LightBindings.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Tests/Support/LightRecordFixture.h"
#include "Tests/Support/ScriptingApiFixture.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class LightApiTest : public ScriptingApiFixture {
protected:
    TestSupport::StandInLight& MakeLight(const char* name) {
        GameObject& gameObject = Make(name);
        auto* light = static_cast<TestSupport::StandInLight*>(AddComponentByClassName(gameObject, "Light"));
        EXPECT_NE(light, nullptr);
        lighting.lights.push_back(light);
        return *light;
    }
    Api::Light* Script(TestSupport::StandInLight& light) { return Wrap<Api::Light>(light); }
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        s_Buffers = new System::Collections::Generic::List<Api::Rendering::CommandBuffer*>();
    }
    void TearDown() override {
        // The test's buffer objects borrow its reference: emptied here, their finalisers release nothing.
        for (int32_t i = 0; i < s_Buffers->get_Count(); ++i) {
            (*s_Buffers)[i]->m_Ptr = nullptr;
        }
        s_Buffers = nullptr;
        ScriptingApiFixture::TearDown();
    }
    static Api::Rendering::CommandBuffer* ScriptBuffer(RenderingCommandBuffer* native) {
        auto* buffer = new Api::Rendering::CommandBuffer();
        buffer->m_Ptr = native;
        s_Buffers->Add(buffer);
        return buffer;
    }
    static inline System::Collections::Generic::List<Api::Rendering::CommandBuffer*>* s_Buffers = nullptr;

    TestSupport::LightRecordScope lighting;
};

TEST_F(LightApiTest, SettersClampWhatTheyStore) {
    TestSupport::StandInLight& native = MakeLight("Clamped");
    Api::Light* light = Script(native);
    using Setter = void (*)(Api::Light*, float);
    using Getter = float (*)(Api::Light*);
    struct Case {
        const char* name;
        Setter set;
        Getter get;
        float value, stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"intensity", SCRIPT_INTERNAL_CALL(Light, set_intensity), SCRIPT_INTERNAL_CALL(Light, get_intensity), 10, 8},
        {"intensity", SCRIPT_INTERNAL_CALL(Light, set_intensity), SCRIPT_INTERNAL_CALL(Light, get_intensity), -1, 0},
        {"range", SCRIPT_INTERNAL_CALL(Light, set_range), SCRIPT_INTERNAL_CALL(Light, get_range), -5, 0},
        {"range", SCRIPT_INTERNAL_CALL(Light, set_range), SCRIPT_INTERNAL_CALL(Light, get_range), 0.5f, 0.5f},
        {"range", SCRIPT_INTERNAL_CALL(Light, set_range), SCRIPT_INTERNAL_CALL(Light, get_range), nan, 0},
        {"spotAngle", SCRIPT_INTERNAL_CALL(Light, set_spotAngle), SCRIPT_INTERNAL_CALL(Light, get_spotAngle), 200, 179},
        {"spotAngle", SCRIPT_INTERNAL_CALL(Light, set_spotAngle), SCRIPT_INTERNAL_CALL(Light, get_spotAngle), 0.5f, 1},
        {"cookieSize", SCRIPT_INTERNAL_CALL(Light, set_cookieSize), SCRIPT_INTERNAL_CALL(Light, get_cookieSize), -3, 0},
        {"shadowSoftness", SCRIPT_INTERNAL_CALL(Light, set_shadowSoftness),
         SCRIPT_INTERNAL_CALL(Light, get_shadowSoftness), 10, 4},
        {"shadowSoftnessFade", SCRIPT_INTERNAL_CALL(Light, set_shadowSoftnessFade),
         SCRIPT_INTERNAL_CALL(Light, get_shadowSoftnessFade), 10, 1},
    };
    for (const Case& c : cases) {
        c.set(light, c.value);
        EXPECT_EQ(c.get(light), c.stored) << c.name << " " << c.value;
    }
    EXPECT_EQ(lighting.copies, 0) << "an unshared record is written in place";
}

TEST_F(LightApiTest, ShadowValuesAreStoredAsGivenUntilTheConsistencyCheckRuns) {
    TestSupport::StandInLight& native = MakeLight("Shadowed");
    Api::Light* light = Script(native);
    SCRIPT_INTERNAL_CALL(Light, set_range)(light, 5.0f);
    SCRIPT_INTERNAL_CALL(Light, set_shadowBias)(light, 20.0f);
    SCRIPT_INTERNAL_CALL(Light, set_shadowNormalBias)(light, -1.0f);
    SCRIPT_INTERNAL_CALL(Light, set_shadowNearPlane)(light, 0.0f);
    const int32_t precalcs = native.precalcs;
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_shadowBias)(light), 20.0f);
    EXPECT_EQ(precalcs, 1) << "only the range recomputes";

    SCRIPT_INTERNAL_CALL(Light, set_spotAngle)(light, 40.0f);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_shadowBias)(light), 10.0f);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_shadowNormalBias)(light), 0.0f);
    EXPECT_FLOAT_EQ(SCRIPT_INTERNAL_CALL(Light, get_shadowNearPlane)(light), 0.05f) << "min(0.01 x range, 0.1)";
    EXPECT_EQ(native.precalcs, 2);

    native.record->values.type = 7;
    SCRIPT_INTERNAL_CALL(Light, set_cookieSize)(light, 1.0f);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_type)(light), 3);
}

TEST_F(LightApiTest, OutOfRangeEnumerationsRaiseAndChangeNothing) {
    Api::Light* light = Script(MakeLight("Checked"));
    for (int32_t bad : {3, -1}) {
        EXPECT_EQ(Raised([&] {
                      SCRIPT_INTERNAL_CALL(Light, set_shadows)
                      (light, static_cast<Api::LightShadows>(bad));
                  }),
                  "System.ArgumentException: Invalid value for shadows")
            << bad;
    }
    EXPECT_EQ(Raised([&] {
                  SCRIPT_INTERNAL_CALL(Light, set_renderMode)
                  (light, static_cast<Api::LightRenderMode>(3));
              }),
              "System.ArgumentException: Invalid value for renderMode");
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_shadows)(light), 0);
    SCRIPT_INTERNAL_CALL(Light, set_shadows)(light, static_cast<Api::LightShadows>(2));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_shadows)(light), 2);
    EXPECT_EQ(Raised([] { SCRIPT_INTERNAL_CALL(Light, get_intensity)(nullptr); }), "System.NullReferenceException: ");
}

TEST_F(LightApiTest, ASharedRecordIsCopiedBeforeTheFirstWriteOnly) {
    TestSupport::StandInLight& first = MakeLight("First");
    TestSupport::StandInLight& second = MakeLight("Second");
    auto* native = NewShared<RenderingCommandBuffer>(kMemRenderer);
    const auto shadowEvent = static_cast<Api::Rendering::LightEvent>(1);
    SCRIPT_INTERNAL_CALL(Light, AddCommandBuffer)(Script(first), shadowEvent, ScriptBuffer(native));
    second.Share(first.record);
    ASSERT_EQ(native->GetRefCount(), 2);

    // Reads, unchanged values and refused calls leave the record shared.
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_commandBufferCount)(Script(second)), 1);
    Raised([&] {
        SCRIPT_INTERNAL_CALL(Light, AddCommandBuffer)
        (Script(second), static_cast<Api::Rendering::LightEvent>(4), ScriptBuffer(native));
    });
    SCRIPT_INTERNAL_CALL(Light, set_cookie)(Script(second), nullptr);
    SCRIPT_INTERNAL_CALL(Light, set_alreadyLightmapped)(Script(second), kScriptFalse);
    SCRIPT_INTERNAL_CALL(Light, set_bounceIntensity)(Script(second), 3.0f);
    EXPECT_EQ(lighting.copies, 0);
    EXPECT_EQ(first.record, second.record);

    Api::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    SCRIPT_INTERNAL_CALL(Light, INTERNAL_set_color)(Script(second), red);
    EXPECT_EQ(lighting.copies, 1);
    Api::Color seen;
    SCRIPT_INTERNAL_CALL(Light, INTERNAL_get_color)(Script(first), seen);
    EXPECT_EQ(ColorRGBAf(seen.r, seen.g, seen.b, seen.a), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f))
        << "the other light keeps its colour";
    SCRIPT_INTERNAL_CALL(Light, INTERNAL_get_color)(Script(second), seen);
    EXPECT_EQ(ColorRGBAf(seen.r, seen.g, seen.b, seen.a), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(native->GetRefCount(), 3) << "the copied list holds its own reference";

    SCRIPT_INTERNAL_CALL(Light, set_intensity)(Script(second), 2.0f);
    EXPECT_EQ(lighting.copies, 1) << "a private record is not copied again";
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_bounceIntensity)(Script(second)), 3.0f);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_bounceIntensity)(Script(first)), 1.0f);
    ThreadSharedObject::Release(native);
}

TEST_F(LightApiTest, CommandBuffersOfLightEventsZeroToThree) {
    Api::Light* light = Script(MakeLight("Buffers"));
    auto* native = NewShared<RenderingCommandBuffer>(kMemRenderer);
    Api::Rendering::CommandBuffer* buffer = ScriptBuffer(native);
    const auto last = static_cast<Api::Rendering::LightEvent>(3);
    SCRIPT_INTERNAL_CALL(Light, AddCommandBuffer)(light, last, buffer);
    SCRIPT_INTERNAL_CALL(Light, AddCommandBuffer)(light, static_cast<Api::Rendering::LightEvent>(0), buffer);
    System::ArrayOf<Api::Rendering::CommandBuffer*>* listed =
        SCRIPT_INTERNAL_CALL(Light, GetCommandBuffers)(light, last);
    ASSERT_EQ(listed->GetLength(), 1u);
    EXPECT_EQ((*listed)[0]->m_Ptr, native);
    EXPECT_EQ(native->GetRefCount(), 4);
    SCRIPT_INTERNAL_CALL(CommandBuffer, ReleaseBuffer)((*listed)[0]);

    for (int32_t bad : {4, -1}) {
        EXPECT_EQ(Raised([&] {
                      SCRIPT_INTERNAL_CALL(Light, RemoveCommandBuffers)
                      (light, static_cast<Api::Rendering::LightEvent>(bad));
                  }).rfind("System.ArgumentException: ", 0),
                  0u)
            << bad;
    }
    TestSupport::LogCapture log;
    SCRIPT_INTERNAL_CALL(Light, AddCommandBuffer)(light, last, nullptr);
    EXPECT_EQ(log.Count("A null command buffer was passed to Camera.AddCommandBuffer"), 1u);
    SCRIPT_INTERNAL_CALL(Light, RemoveAllCommandBuffers)(light);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_commandBufferCount)(light), 0);
    EXPECT_EQ(native->GetRefCount(), 1);
    ThreadSharedObject::Release(native);
}

TEST_F(LightApiTest, GetLightsMatchesTypeAndTheLayerBitModuloThirtyTwo) {
    TestSupport::StandInLight& onLayerOne = MakeLight("One");
    TestSupport::StandInLight& onLayerZero = MakeLight("Zero");
    TestSupport::StandInLight& directional = MakeLight("Directional");
    onLayerOne.record->values.cullingMask = 0x2u;
    onLayerZero.record->values.cullingMask = 0x1u;
    directional.record->values.cullingMask = 0x2u;
    directional.record->values.type = 1;

    System::ArrayOf<Api::Light*>* found = SCRIPT_INTERNAL_CALL(Light, GetLights)(static_cast<Api::LightType>(0), 33);
    ASSERT_EQ(found->GetLength(), 1u);
    EXPECT_EQ((*found)[0], Script(onLayerOne));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, GetLights)(static_cast<Api::LightType>(1), 1)->GetLength(), 1u);
}

TEST_F(LightApiTest, RenderSettingsStoreAndRecomputeTheAmbient) {
    Api::Color sky{0.2f, 0.4f, 0.6f, 1.0f};
    SCRIPT_INTERNAL_CALL(RenderSettings, INTERNAL_set_ambientSkyColor)(sky);
    SCRIPT_INTERNAL_CALL(RenderSettings, set_ambientIntensity)(1.5f);
    SCRIPT_INTERNAL_CALL(RenderSettings, set_ambientMode)(static_cast<Api::Rendering::AmbientMode>(3));
    EXPECT_EQ(lighting.renderSettings.ambientSkyColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(lighting.renderSettings.ambientIntensity, 1.5f);
    EXPECT_EQ(lighting.renderSettings.ambientMode, 3);
    EXPECT_EQ(lighting.ambientUpdates, 3);

    lighting.hasRenderSettings = false;
    SCRIPT_INTERNAL_CALL(RenderSettings, set_ambientIntensity)(9.0f);
    EXPECT_EQ(lighting.ambientUpdates, 3) << "no scene render settings: nothing to store";
}

TEST_F(LightApiTest, CookiesMustSuitTheLightType) {
    TestSupport::RecordingGfxDevice device;
    TestSupport::TextureObjects textures;
    auto* square = textures.Make<Texture2D>();
    ASSERT_TRUE(square->InitTexture(4, 4, kTexFormatRGBA32, 0));
    auto* wide = textures.Make<Texture2D>();
    ASSERT_TRUE(wide->InitTexture(4, 2, kTexFormatRGBA32, 0));
    TestSupport::StandInLight& spot = MakeLight("Spot");
    Api::Light* light = Script(spot);

    TestSupport::LogCapture log;
    SCRIPT_INTERNAL_CALL(Light, set_cookie)(light, Wrap<Api::Texture>(*wide));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_cookie)(light), nullptr);
    EXPECT_EQ(log.Count("Spotlight cookies must be square (width and height must be equal)"), 1u);
    SCRIPT_INTERNAL_CALL(Light, set_cookie)(light, Wrap<Api::Texture>(*square));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_cookie)(light), Wrap<Api::Texture>(*square));

    TestSupport::StandInLight& sharing = MakeLight("Sharing");
    sharing.Share(spot.record);
    SCRIPT_INTERNAL_CALL(Light, set_cookie)(Script(sharing), Wrap<Api::Texture>(*square));
    EXPECT_EQ(lighting.copies, 0) << "the same cookie changes nothing";

    // A point light needs a cube map: the next check drops the flat cookie.
    SCRIPT_INTERNAL_CALL(Light, set_type)(light, static_cast<Api::LightType>(2));
    EXPECT_EQ(lighting.copies, 1);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_cookie)(light), Wrap<Api::Texture>(*square)) << "set_type does not check";
    SCRIPT_INTERNAL_CALL(Light, set_spotAngle)(light, 30.0f);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_cookie)(light), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Light, get_cookie)(Script(sharing)), Wrap<Api::Texture>(*square));
}

} // namespace
