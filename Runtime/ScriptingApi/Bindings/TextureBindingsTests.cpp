#include "Runtime/ScriptingApi/Bindings/TextureBindings.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Tests/Support/GraphicsBindingsFixture.h"
#include "Tests/Support/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

const std::string kNotReadable =
    "RododOzavud.DirevException: Texture 'Locked' is not readable, the texture memory can not be accessed from "
    "scripts. You can make the texture readable in the Texture Import Settings.";

class TextureBindingsTest : public GraphicsBindingsFixture {
protected:
    Texture2D& MakeTexture(int32_t width, int32_t height, int32_t format) {
        auto* texture =
            static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        Own(texture).Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0));
        return *texture;
    }
    RenderTexture& MakeRenderTexture() {
        auto* texture = new Api::RenderTexture();
        SCRIPT_INTERNAL_CALL(RenderTexture, Internal_CreateRenderTexture)(texture);
        return Own(static_cast<RenderTexture*>(texture->m_CachedPtr));
    }
    // The 16-bit values of pixel `index` of level 0.
    static std::vector<uint16_t> Halves(Texture2D& texture, int32_t index, int32_t channels) {
        size_t bytes = 0;
        const uint8_t* data = texture.GetImageData()->GetLevelData(0, 0, bytes);
        std::vector<uint16_t> values(static_cast<size_t>(channels));
        std::memcpy(values.data(), data + size_t(index) * size_t(channels) * 2, size_t(channels) * 2);
        return values;
    }
    static size_t Texture2DCount() {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindAllInstanceIDsOfClass(Texture2D::kClassID, ids, false);
        return ids.size();
    }
};

TEST_F(TextureBindingsTest, HalfFloatPixelsAreTruncatedUnclampedAndOnlyTheFormatsChannelsWritten) {
    Texture2D& rgba = MakeTexture(2, 1, kTexFormatRGBAHalf);
    Api::Texture2D* wrapper = Wrap<Api::Texture2D>(rgba);
    Api::Color large{1.0f, -2.0f, 65536.0f, 1e10f};
    Api::Color small{1e-10f, 1.00146484375f, 0.0f, -0.0f};
    SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel)(wrapper, 0, 0, large);
    SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel)(wrapper, 1, 0, small);
    EXPECT_EQ(Halves(rgba, 0, 4), (std::vector<uint16_t>{0x3C00, 0xC000, 0x7C00, 0x7C00}));
    EXPECT_EQ(Halves(rgba, 1, 4), (std::vector<uint16_t>{0x0000, 0x3C01, 0x0000, 0x8000}))
        << "1 + 1.5 units of the last place truncates to 0x3C01";

    struct Case {
        int32_t format;
        std::vector<uint16_t> written;
    };
    for (const Case& c : {Case{kTexFormatRHalf, {0x3C00}}, Case{kTexFormatRGHalf, {0x3C00, 0xC000}}}) {
        const int32_t channels = static_cast<int32_t>(c.written.size());
        Texture2D& texture = MakeTexture(2, 1, c.format);
        const std::vector<uint16_t> untouched = Halves(texture, 1, channels);
        SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel)(Wrap<Api::Texture2D>(texture), 0, 0, large);
        EXPECT_EQ(Halves(texture, 0, channels), c.written) << c.format;
        EXPECT_EQ(Halves(texture, 1, channels), untouched) << c.format;
    }
}

TEST_F(TextureBindingsTest, PixelAccessNeedsAReadableTexture) {
    Texture2D& texture = MakeTexture(1, 1, kTexFormatARGB32);
    texture.SetName("Locked");
    Api::Texture2D* wrapper = Wrap<Api::Texture2D>(texture);
    Api::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel)(wrapper, 0, 0, red);
    Api::Color read{};
    SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_GetPixelBilinear)(wrapper, 0.5f, 0.5f, read);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.g, 0.0f);

    SCRIPT_INTERNAL_CALL(Texture2D, Apply)(wrapper, kScriptFalse, kScriptTrue);
    EXPECT_FALSE(texture.IsReadable());
    auto* setPixel = SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel);
    auto* getPixel = SCRIPT_INTERNAL_CALL(Texture2D, INTERNAL_CALL_GetPixelBilinear);
    auto* apply = SCRIPT_INTERNAL_CALL(Texture2D, Apply);
    EXPECT_EQ(Raised([&] { setPixel(wrapper, 0, 0, red); }), kNotReadable);
    EXPECT_EQ(Raised([&] { getPixel(wrapper, 0.0f, 0.0f, read); }), kNotReadable);
    EXPECT_EQ(Raised([&] { apply(wrapper, kScriptTrue, kScriptFalse); }), kNotReadable);
}

TEST_F(TextureBindingsTest, ScriptCreationBindsAValidTextureAndRefusesInvalidParameters) {
    struct Case {
        bool mipmap, linear;
        int32_t colorSpace;
    };
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 0}}) {
        auto* wrapper = new Api::Texture2D();
        SCRIPT_INTERNAL_CALL(Texture2D, Internal_Create)
        (wrapper, 8, 4, Api::TextureFormat(kTexFormatARGB32), ToScriptBool(c.mipmap), ToScriptBool(c.linear), nullptr);
        ASSERT_NE(wrapper->m_CachedPtr, nullptr);
        auto& texture = Own(static_cast<Texture2D*>(wrapper->m_CachedPtr));
        EXPECT_EQ(SCRIPT_INTERNAL_CALL(Texture, Internal_GetWidth)(wrapper), 8);
        EXPECT_EQ(SCRIPT_INTERNAL_CALL(Texture, Internal_GetHeight)(wrapper), 4);
        EXPECT_EQ(texture.GetStoredColorSpace(), c.colorSpace);
        EXPECT_EQ(texture.HasMipMap(), c.mipmap);
        EXPECT_TRUE(texture.IsReadable());
    }

    struct Refusal {
        int32_t width, format;
        const char* reported;
    };
    for (const Refusal& r : {Refusal{20000, kTexFormatARGB32, "Texture has out of range width / height"},
                             Refusal{4, 999, "TextureFormat is invalid!"}}) {
        const size_t before = Texture2DCount();
        auto* refused = new Api::Texture2D();
        TestSupport::LogCapture log;
        EXPECT_EQ(Raised([&] {
                      SCRIPT_INTERNAL_CALL(Texture2D, Internal_Create)
                      (refused, r.width, 4, Api::TextureFormat(r.format), kScriptFalse, kScriptFalse, nullptr);
                  }),
                  "RododOzavud.DirevException: Failed to create texture because of invalid parameters.");
        EXPECT_TRUE(log.Has(r.reported));
        EXPECT_EQ(refused->m_CachedPtr, nullptr);
        EXPECT_EQ(Texture2DCount(), before) << "the refused texture is destroyed";
    }
    EXPECT_EQ(Raised([] {
                  SCRIPT_INTERNAL_CALL(Texture, Internal_GetWidth)
                  (nullptr);
              }),
              "System.NullReferenceException: ");
}

TEST_F(TextureBindingsTest, LoadImageDecodesIntoTheTextureAndAnswersFalseForBadBytes) {
    Texture2D& texture = MakeTexture(1, 1, kTexFormatARGB32);
    Api::Texture2D* wrapper = Wrap<Api::Texture2D>(texture);
    TestSupport::PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.rows.assign(3 * 2 * 3, 0x80);
    const std::vector<uint8_t> png = TestSupport::WritePng(picture);
    auto* bytes = System::ArrayOf<uint8_t>::New(static_cast<int64_t>(png.size()));
    std::memcpy(bytes->Data(), png.data(), png.size());
    EXPECT_TRUE(SCRIPT_INTERNAL_CALL(Texture2D, LoadImage)(wrapper, bytes, kScriptFalse));
    EXPECT_EQ(texture.GetDataWidth(), 3);
    EXPECT_EQ(texture.GetDataHeight(), 2);
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_TRUE(texture.IsReadable());

    auto* junk = System::ArrayOf<uint8_t>::New(4);
    EXPECT_FALSE(SCRIPT_INTERNAL_CALL(Texture2D, LoadImage)(wrapper, junk, kScriptFalse));
    EXPECT_FALSE(SCRIPT_INTERNAL_CALL(Texture2D, LoadImage)(wrapper, nullptr, kScriptFalse));

    EXPECT_TRUE(SCRIPT_INTERNAL_CALL(Texture2D, LoadImage)(wrapper, bytes, kScriptTrue));
    EXPECT_FALSE(texture.IsReadable()) << "the readable flag is not tested before, only marked after";
}

// --- Render textures.

TEST_F(TextureBindingsTest, TemporaryTexturesAskThePoolForTheDepthFormatOfTheirBits) {
    struct Case {
        int32_t bits, depthFormat;
    };
    for (const Case& c : {Case{0, 0}, Case{16, 1}, Case{24, 2}, Case{17, 2}, Case{-3, 0}}) {
        Api::RenderTexture* temporary = SCRIPT_INTERNAL_CALL(RenderTexture, GetTemporary)(
            64, 32, c.bits, Api::RenderTextureFormat(0), Api::RenderTextureReadWrite(0), 1);
        ASSERT_NE(temporary, nullptr) << c.bits;
        auto* native = static_cast<RenderTexture*>(temporary->m_CachedPtr);
        EXPECT_EQ(native->GetDepthFormat(), c.depthFormat) << c.bits;
        EXPECT_EQ(native->GetWidth(), 64);
        EXPECT_EQ(native->GetDimension(), kTexDim2D);
        SCRIPT_INTERNAL_CALL(RenderTexture, ReleaseTemporary)(temporary);
    }
    EXPECT_EQ(GetTemporaryTexturePool()->GetUsedCount(), 0u);

    RenderTexture& own = MakeRenderTexture();
    TestSupport::LogCapture log;
    SCRIPT_INTERNAL_CALL(RenderTexture, ReleaseTemporary)(Wrap<Api::RenderTexture>(own));
    SCRIPT_INTERNAL_CALL(RenderTexture, ReleaseTemporary)(nullptr);
    EXPECT_EQ(log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1u);
}

TEST_F(TextureBindingsTest, DepthBitsMapToTheThreeDepthFormats) {
    RenderTexture& texture = MakeRenderTexture();
    Api::RenderTexture* wrapper = Wrap<Api::RenderTexture>(texture);
    struct Case {
        int32_t bits, depthFormat;
    };
    for (const Case& c : {Case{0, 0}, Case{8, 1}, Case{16, 1}, Case{17, 2}, Case{24, 2}, Case{32, 2}, Case{-5, 0}}) {
        SCRIPT_INTERNAL_CALL(RenderTexture, set_depth)(wrapper, c.bits);
        EXPECT_EQ(texture.GetDepthFormat(), c.depthFormat) << c.bits;
    }
}

TEST_F(TextureBindingsTest, AScriptRenderTextureKeepsItsDescriptionOnceCreated) {
    RenderTexture& texture = MakeRenderTexture();
    Api::RenderTexture* wrapper = Wrap<Api::RenderTexture>(texture);
    EXPECT_FALSE(texture.IsCreated()) << "no surface before it is asked for";
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(RenderTexture, Internal_GetWidth)(wrapper), 256);
    SCRIPT_INTERNAL_CALL(RenderTexture, Internal_SetWidth)(wrapper, 128);
    SCRIPT_INTERNAL_CALL(RenderTexture, Internal_SetHeight)(wrapper, 64);
    {
        TestSupport::LogCapture log;
        SCRIPT_INTERNAL_CALL(RenderTexture, set_format)(wrapper, Api::RenderTextureFormat(22));
        EXPECT_TRUE(log.Has("Invalid RenderTextureFormat!"));
    }
    EXPECT_TRUE(SCRIPT_INTERNAL_CALL(RenderTexture, INTERNAL_CALL_Create)(wrapper));
    EXPECT_TRUE(SCRIPT_INTERNAL_CALL(RenderTexture, INTERNAL_CALL_Create)(wrapper)) << "already created";
    {
        TestSupport::LogCapture log;
        SCRIPT_INTERNAL_CALL(RenderTexture, Internal_SetWidth)(wrapper, 32);
        SCRIPT_INTERNAL_CALL(RenderTexture, set_depth)(wrapper, 0);
        EXPECT_TRUE(log.Has("Setting width of already created render texture is not supported!"));
        EXPECT_TRUE(log.Has("Setting depth format of already created render texture is not supported!"));
    }
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(RenderTexture, Internal_GetWidth)(wrapper), 128);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(RenderTexture, Internal_GetHeight)(wrapper), 64);

    SCRIPT_INTERNAL_CALL(RenderTexture, set_active)(wrapper);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    {
        TestSupport::LogCapture log;
        SCRIPT_INTERNAL_CALL(RenderTexture, INTERNAL_CALL_Release)(wrapper);
        EXPECT_TRUE(log.Has("Releasing render texture that is set to be RenderTexture.active!"));
    }
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(texture.IsCreated());

    SCRIPT_INTERNAL_CALL(RenderTexture, set_active)(wrapper);
    EXPECT_TRUE(texture.IsCreated()) << "made on demand";
    SCRIPT_INTERNAL_CALL(RenderTexture, set_active)(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

} // namespace
