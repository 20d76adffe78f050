#include "Runtime/Graphics/Image/ImageRows.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ImageRows, NearestRowsStepInFixedPoint) {
    const std::vector<uint8_t> source = {10, 20, 30, 40};
    for (int32_t bytes : {1, 2, 4}) {
        std::vector<uint8_t> wide(source.size() * size_t(bytes));
        for (size_t i = 0; i < wide.size(); ++i) {
            wide[i] = source[i / size_t(bytes)];
        }
        std::vector<uint8_t> out(8 * size_t(bytes) + 1, 0xEE);
        ScaleJob job{out.data(), wide.data(), wide.data(), 8, 0, 0x8000, 0, 4};
        PointScaler(bytes)(job);
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(out[size_t(i * bytes)], source[size_t(i / 2)]) << "every source pixel twice, " << bytes;
        }
        EXPECT_EQ(out.back(), 0xEE) << "nothing past the row";
    }
    EXPECT_EQ(PointScaler(5), nullptr);
    EXPECT_EQ(BilinearScaler(kTexFormatRGBAFloat), nullptr);
}

TEST(ImageRows, ReordersRotateOrReverseEachWord) {
    const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[8];
    RotateRowLeft8(out, rgba, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 1, 2, 3, 8, 5, 6, 7})) << "RGBA to ARGB";
    ReverseRowBytes(out, rgba, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
}

TEST(ImageRows, TwoStageDriverRunsThroughItsTemporaryRow) {
    RowDriver driver;
    driver.SetTwoStage(&RotateRowLeft8, &ReverseRowBytes, 4);
    const uint8_t in[4] = {1, 2, 3, 4};
    uint8_t out[4];
    driver.Run(out, in, 1);
    // Rotated (4, 1, 2, 3), then reversed.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{3, 2, 1, 4}));
    uint8_t* row = driver.TemporaryRow(1);
    EXPECT_EQ(driver.TemporaryRow(0), row) << "kept while large enough";
    driver.SetDirect(&ReverseRowBytes);
    driver.Run(out, in, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(ImageRows, ClippedRectanglesNeverGoNegative) {
    struct Case {
        RectInt a, b, clipped;
    };
    for (const Case& c :
         {Case{{0, 0, 10, 10}, {5, 2, 10, 3}, {5, 2, 5, 3}}, Case{{0, 0, 10, 10}, {20, 0, 5, 5}, {20, 0, 0, 5}},
          Case{{0, 0, 10, 10}, {0, -8, 10, 4}, {0, 0, 10, 0}}, Case{{-5, -5, 3, 3}, {0, 0, 4, 4}, {0, 0, 0, 0}}}) {
        RectInt a = c.a;
        ClipRectangle(a, c.b);
        EXPECT_EQ(a, c.clipped) << c.b.x << " " << c.b.y;
    }
}

} // namespace
