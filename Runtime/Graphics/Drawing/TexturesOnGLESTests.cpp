// Textures and render textures end to end on the OpenGL ES device (Mesa's software rasteriser): what the
// engine uploads or clears is drawn and read back as pixels. They sit here because this is the lowest
// folder whose tests may link the device.
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/Object.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::GLESDevice;

namespace {

class TexturesOnGLES : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
    }
    void TearDown() override {
        for (Object* object : m_Objects) {
            DestroySingleObject(object);
        }
    }
    template <typename T>
    T* Make() {
        auto* object = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(object);
        object->Reset();
        return object;
    }
    // One pixel of the current target.
    std::vector<uint8_t> Read(int32_t x, int32_t y) const {
        std::vector<uint8_t> pixel(4);
        device->CaptureScreenshot(x, y, 1, 1, pixel.data());
        return pixel;
    }
    void ClearTo(const float (&rgba)[4]) const { device->Clear(kGfxClearColor | kGfxClearDepth, rgba, 1.0f, 0); }

    GLESDevice device;
    TestSupport::LogCapture log;

private:
    std::vector<Object*> m_Objects;
};

} // namespace

TEST_F(TexturesOnGLES, ASetPixelTextureAppliedAndDrawnReadsBackItsTexels) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Point sampling: each texel covers a block of the target exactly.
    texture->SetFilterMode(0);
    auto texel = [](int32_t x, int32_t y) {
        return std::vector<uint8_t>{static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 80),
                                    static_cast<uint8_t>(255 - x * 40 - y * 20), 255};
    };
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const std::vector<uint8_t> c = texel(x, y);
            texture->SetPixel(0, x, y, ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f));
        }
    }
    texture->Apply(false, false);

    device->BeginFrame();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearTo(black);
    const int32_t width = device->GetCurrentTargetWidth();
    const int32_t height = device->GetCurrentTargetHeight();
    ASSERT_GE(width, 4);
    ASSERT_GE(height, 4);
    BlitTexture(device.Framebuffers().GetBlitProgram(), *device, texture->GetTextureID());
    // Row 0 of the image is the bottom of the drawn quad.
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(Read((2 * x + 1) * width / 8, (2 * y + 1) * height / 8), texel(x, y)) << x << ", " << y;
        }
    }
    device->EndFrame();
    EXPECT_TRUE(log.Console().empty());
}

TEST_F(TexturesOnGLES, ReadPixelsLeftOfTheTargetReadsTheColumnsInsideIt) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 4, kTexFormatARGB32, 0));
    const ColorRGBA32 untouched(1, 2, 3, 4);
    std::vector<ColorRGBA32> fill(64 * 4, untouched);
    texture->SetPixels32(0, fill.data(), static_cast<int32_t>(fill.size()));

    device->BeginFrame();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ClearTo(blue);
    texture->ReadPixels(0, -10, 0, 50, 4, 0, 0, false, false);
    device->EndFrame();
    std::vector<ColorRGBA32> row(64);
    ASSERT_TRUE(texture->GetPixels(0, 2, 64, 1, 0, row.data()));
    for (int32_t x = 0; x < 64; ++x) {
        EXPECT_EQ(row[x], x < 40 ? ColorRGBA32(0, 0, 255, 255) : untouched) << x;
    }
    EXPECT_TRUE(log.Console().empty());
}
