/*
 * Checks the grey and halftone conversions against slow models. Screened turns each pixel into a
 * grey value and compares it with a threshold from an 8 by 8 screen, which two Walker counters
 * traverse at the given angle. The conversions replace the bitmap they are given, so each test
 * computes its expectation first. The last test pins that a refused bitmap keeps its depth and
 * bytes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "reference.h"

namespace mivo::test {
namespace {

// The second half of the screen is the first with its two dots exchanged and 4 added.
int ClusteredThreshold(int x, int y) {
    constexpr int kTop[4][8] = {{112, 40, 72, 104, 144, 176, 208, 136},
                                {88, 8, 16, 48, 192, 232, 240, 168},
                                {56, 24, 0, 80, 160, 224, 248, 200},
                                {96, 64, 32, 120, 128, 216, 184, 152}};
    // The xor with 4 swaps the left and right four columns. Row 4, column 0 thus reads kTop[0][4]
    // and gives 144 + 4 = 148.
    return y < 4 ? kTop[y][x] : kTop[y - 4][x ^ 4] + 4;
}

// A coordinate on the screen, kept as whole cells and 16384ths of a cell. Division truncates
// towards zero, so both parts may be negative: two steps of -11585 give whole 0, fraction -11585,
// then whole -1, fraction -6786.
struct Walker {
    int whole = 0;
    int fraction = 0;

    void Step(int step) {
        whole += (fraction + step) / 16384;
        fraction = (fraction + step) % 16384;
    }
};

std::vector<int> Screened(BitmapRecord& bitmap, int screen, int angle) {
    // Angles are in hundredths of a degree. The remainder is taken before the sign is changed,
    // because negating INT_MIN would overflow.
    const double radians = -(angle % 36000) * std::numbers::pi / 18000;
    const int cos = std::lround(16384 * std::cos(radians));
    const int sin = std::lround(16384 * std::sin(radians));
    const auto threshold = screen == ScreenClusteredDot ? ClusteredThreshold : OrderedThreshold;
    std::vector<int> indices;
    Walker rowU, rowV;
    // Each row starts from its own pair of walkers, which move at right angles to the steps within
    // a row. Rounding therefore builds up separately along and across the rows.
    for (const auto& row : RowsOf(bitmap)) {
        Walker u = rowU, v = rowV;
        for (const Color& color : row) {
            // The mask also wraps negative cells, so -1 reads column 7. The comparison is strict:
            // grey 0 stays 0 even at threshold 0.
            indices.push_back(GreyOf(color) > threshold(u.whole & 7, v.whole & 7));
            u.Step(cos);
            v.Step(sin);
        }
        rowU.Step(-sin);
        rowV.Step(cos);
    }
    return indices;
}

TEST(GrayScale, GivesEachPixelsGreyValueInARamp) {
    for (const Layout layout : AllLayouts()) {
        Bitmap bitmap = MakePicture(37, 4, layout);
        Image expected = ImageOf(bitmap);
        // The multiplication copies the grey value into all three channels, so 77 becomes
        // 0x4D4D4D.
        for (COLORREF& pixel : expected.pixels) pixel = GreyOf(ColorOf(pixel)) * 0x010101;
        ASSERT_EQ(MV_GrayScaleBitmap(&bitmap), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), expected) << layout;
        EXPECT_EQ(ColorOf(PaletteOf(bitmap).at(77)), (Color{77, 77, 77}));
    }
}

TEST(HalfTone, ReadsEveryLayout) {
    for (const Layout layout : AllLayouts()) {
        Bitmap bitmap = MakePicture(21, 9, layout);
        const std::vector<int> expected = Screened(bitmap, ScreenClusteredDot, 0);
        ASSERT_EQ(MV_HalfToneBitmap(&bitmap, ScreenClusteredDot), StatusOk);
        EXPECT_EQ(IndicesOf(bitmap), expected) << layout;
        EXPECT_EQ(Plain(PaletteOf(bitmap)), Plain(FixedColors(1)));
    }
}

// A tile of the screen for each grey level, so that every threshold is pinned.
TEST(HalfTone, MatchesBothScreensAtAnyAngle) {
    Image ramp{256 * 8, 8};
    // Each grey level fills eight columns, so column 17 has grey 17 / 8 = 2.
    for (int i = 0; i < ramp.width * ramp.height; ++i) ramp.pixels.push_back(i % ramp.width / 8 * 0x010101);
    for (const auto& [screen, angle] :
         {std::pair{0, 0}, {1, 0}, {0, 4500}, {1, -1234}, {0, 9000}, {1, 20001}, {0, INT_MIN}}) {
        // The ramp covers both screens unrotated; the turned screens run over an ordinary picture.
        Bitmap bitmap = angle == 0 ? FromImage(ramp) : MakePicture(43, 29);
        const std::vector<int> expected = Screened(bitmap, screen, angle);
        ASSERT_EQ(MV_HalfToneBitmapExt(&bitmap, screen, angle), StatusOk);
        EXPECT_TRUE(IndicesOf(bitmap) == expected) << "screen " << screen << " at " << angle;
    }
}

TEST(HalfTone, RefusesOtherScreensAndBitmapsWithoutAPalette) {
    Bitmap bitmap = MakePicture(4, 4);
    EXPECT_EQ(MV_HalfToneBitmap(&bitmap, 2), ErrBadParameter);
    EXPECT_EQ(MV_HalfToneBitmapExt(&bitmap, -1, 0), ErrBadParameter);
    Bitmap bare;
    // An 8-bit bitmap set up by hand, which has storage but was given no palette.
    MV_InitBitmap(&bare, 4, 4, 8);
    ASSERT_EQ(MV_AllocateBitmap(&bare, AllocTypeDefault), StatusOk);
    EXPECT_EQ(MV_HalfToneBitmap(&bare, ScreenClusteredDot), ErrNoBitmap);
    EXPECT_EQ(MV_GrayScaleBitmap(&bare), ErrNoBitmap);
    Bitmap colourless = MakePicture(4, 4, {.bits = 8});
    // Here the palette exists but counts no entries, which must be refused before anything is
    // changed.
    colourless.ColourCount = 0;
    const Line before = StorageOf(colourless);
    EXPECT_EQ(MV_HalfToneBitmap(&colourless, ScreenClusteredDot), ErrNoBitmap);
    EXPECT_EQ(MV_GrayScaleBitmap(&colourless), ErrNoBitmap);
    EXPECT_EQ(colourless.BitsPerPixel, 8);
    EXPECT_EQ(StorageOf(colourless), before);
}

}  // namespace
}  // namespace mivo::test
