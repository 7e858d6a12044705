/*
 * Checks the display mode bits, the paint method and palette chosen for a bitmap, and the fitting
 * of rectangles to an aspect or a page. The mode outlives a test, so the first one, which counts
 * on starting at 0x0C, puts that value back at its end.
 */
#include "display/mode.h"

#include <gtest/gtest.h>

#include "display/rect.h"
#include "support/pictures.h"

namespace mivo::test {
namespace {

std::vector<LONG> Edges(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

TEST(DisplayMode, ChangesOnlyTheBitsAskedFor) {
    EXPECT_EQ(MV_GetDisplayMode(), 0x0C);
    // The first argument selects bits and the second gives their values. From 0x0C this clears
    // 0x4, sets 0x20 and 0x100 and leaves 0x8, which makes 0x128; bit 0x10 does not stick.
    EXPECT_EQ(MV_SetDisplayMode(0x134, ~0x4u), 0x0C);
    EXPECT_EQ(MV_SetDisplayMode(~0u, 0), 0x128);
    unsigned bit = 1;
    for (const auto enable :
         {MV_EnableOrderedDither, MV_EnableFastPaint, MV_EnableIndexedPaint, MV_EnableDitheredPaint}) {
        // Any value but 0 switches the bit on, and the former state comes back as 0 or 1, not as
        // the 16 passed in.
        EXPECT_EQ(enable(16), 0);
        // Each switch is turned off again before the next, so the mode holds a single bit: 1, 2,
        // 4, then 8.
        EXPECT_EQ(MV_GetDisplayMode(), std::exchange(bit, bit * 2));
        EXPECT_EQ(enable(0), 1);
    }
    EXPECT_EQ(MV_SetDisplayMode(~0u, 0x0C), 0);
}

TEST(DisplayMode, ChoosesTheMethod) {
    constexpr unsigned kFixedOnly = DispDitheredPaint | DispFixedPaletteOnly;
    // Direct, Widen or Reduce, for bitmaps of 1, 4, 8, 16, 24 and 32 bits, then 4 and 8 bits with the fixed palette.
    const struct {
        int rawBits;
        unsigned mode;
        std::string methods;
    } kCases[] = {
        {3, DispDitheredPaint, "DRRRRR RR"},    {4, DispDitheredPaint, "DRRRRR DR"}, {7, kFixedOnly, "DRRRRR DR"},
        {8, DispDitheredPaint, "DDDRRR DD"},    {15, kFixedOnly, "RRRRRR RD"},       {16, kFixedOnly, "DDDWDW DD"},
        {1, DispFixedPaletteOnly, "DDDWDW DD"},
    };
    for (const auto& test : kCases) {
        const auto letter = [&](const Bitmap& bitmap) {
            // The method's value indexes the string, so the letters must follow the order of the
            // enumerators.
            return "DWR"[static_cast<int>(ChoosePaintDepth(test.rawBits, bitmap, test.mode).method)];
        };
        std::string methods;
        for (const int bits : {1, 4, 8, 16, 24, 32}) methods += letter(MakePicture(1, 1, {bits}));
        methods += ' ';
        for (const int bits : {4, 8}) methods += letter(FromImage(Gradients(1, 1), {bits}));
        EXPECT_EQ(methods, test.methods) << test.rawBits;
    }
}

TEST(DisplayMode, PaintPaletteIsWhatTheRowsIndex) {
    const Bitmap picture = MakePicture(1, 1, {8});
    const Palette own = ColorsOf(picture);
    for (const int bits : {1, 4, 8, 24}) {
        const OwnedPalette palette = CreatePaintPalette(picture, ChoosePaintDepth(bits, picture, DispDitheredPaint));
        Palette colors;
        const int count = PaletteToRgbQuads(palette.get(), colors);
        // Below 8 bits the rows index the fixed palette; from there on they keep the picture's
        // own.
        EXPECT_TRUE(SameEntries(PaletteView(colors).first(count), bits < 8 ? FixedPalette(bits) : own)) << bits;
    }
    const Bitmap trueColor = MakePicture(1, 1);
    EXPECT_FALSE(MV_CreatePaintPalette(WindowDc(), &trueColor));
    EXPECT_FALSE(MV_CreatePaintPalette(WindowDc(), nullptr));
    EXPECT_FALSE(MV_CreateScreenPalette());
}

TEST(Rects, FitToAnAspect) {
    const struct {
        RECT rect;
        int x;
        int y;
        RECT fitted;
    } kCases[] = {
        {{10, 20, 110, 70}, 1, 3, {10, 20, 27, 70}},
        {{10, 20, 110, 70}, 8, 3, {10, 20, 110, 58}},
        {{0, 0, 100, 100}, INT_MAX, 1, {0, 0, 100, 0}},
        {{0, 0, 100, 100}, 5, 0, {0, 0, 100, 100}},
    };
    for (auto [rect, x, y, fitted] : kCases) {
        FitRectToAspect(rect, x, y);
        EXPECT_EQ(Edges(rect), Edges(fitted));
    }
}

TEST(Rects, PlaceAPictureOnThePage) {
    const Bitmap picture = MakePicture(30, 20);
    // A request is x, y, width and height, where 0 leaves the choice open. The picture is 3 to 2,
    // so a height of 50 gives a width of 75, and an open place is centred. What runs off the page
    // is cut: from -5, a height of 50 ends at 45 and starts at 1.
    const struct {
        PrintRequest request;
        RECT placed;
    } kCases[] = {
        {{0, 0, 0, 0}, {1, 201, 601, 601}},     {{10, 0, 0, 50}, {10, 376, 85, 426}},
        {{0, 10, 100, 0}, {251, 10, 351, 77}},  {{500, -5, 300, 50}, {500, 1, 601, 45}},
        {{9, 9, 0, INT_MAX}, {9, 9, 601, 801}},
    };
    for (const auto& [request, placed] : kCases)
        EXPECT_EQ(Edges(PlaceOnPage(picture, request, 601, 801)), Edges(placed));
}

}  // namespace
}  // namespace mivo::test
