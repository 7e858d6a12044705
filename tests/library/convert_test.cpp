/*
 * Covers the calls that take one image file to another format, MV_DecompressALL, MV_ConvertFile
 * and MV_FileConvert, and the numbered operations of MV_ProcessBitmap. SaveSource leaves a picture
 * in "source" and returns it as loaded; a test then works on that bitmap with the single calls,
 * and what they save must equal the converter's output. MV_ProcessBitmap is held against direct
 * calls of the operations in the same way.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Leaves the picture in the file "source", and returns it as a load gives it.
Bitmap SaveSource(int format, int bits) {
    Bitmap picture = MakePicture(40, 24, {bits});
    WriteFileBytes("source", Saved(picture, format));
    Bitmap loaded;
    // The loaded bitmap and not the first one, as a format or depth may change the picture on its
    // way through the file.
    EXPECT_EQ(MV_LoadBitmap("source", &loaded, 0, OrderBgr), StatusOk);
    return loaded;
}

TEST(DecompressAll, EveryTypeGivesItsFormatAndDepth) {
    constexpr int kNone = -1;
    constexpr int kDepths[] = {1, 4, 8, 16, 24, 32};
    // Type numbers by format, each at the place of its depth in kDepths: for FmtTga the types 0 to
    // 3 mean 8, 16, 24 and 32 bits. kNone fills the depths without a number.
    const std::map<int, std::vector<int>> types = {
        {FmtTga, {kNone, kNone, 0, 1, 2, 3}},
        {FmtTiff, {130, kNone, 7, 16, 8}},
        {FmtTiffLzw, {131, kNone, 30, 31, 32}},
        {FmtTiffCcittMh, {140}},
        {FmtTiffFaxG3, {141}},
        {FmtTiffFaxG3_2D, {142}},
        {FmtTiffFaxG4, {143}},
        {FmtCals, {150}},
        {FmtMacPaint, {151}},
        {FmtGemImg, {152}},
        {FmtMsp, {153}},
        {FmtWpg, {160, 161, 162}},
        {FmtSunRaster, {170, 171, 172, kNone, 173, 174}},
        {FmtPict, {180, 181, 182, kNone, 183}},
        {FmtBmp, {132, 4, 5, kNone, 24}},
        {FmtBmpOs2, {133, 104, 108, kNone, 124}},
        {FmtBmpOs2v2, {190, 191, 192, kNone, 193}},
        {FmtPcx, {134, 135, 9, kNone, 11}},
        {FmtGif, {kNone, kNone, 10}},
        {FmtWmf, {kNone, kNone, 14, kNone, 15}},
        {FmtEps, {kNone, kNone, 12}},
    };
    Bitmap source = SaveSource(FmtPng, 24);
    for (const auto& [format, byDepth] : types) {
        for (size_t i = 0; i < byDepth.size(); ++i) {
            if (byDepth[i] == kNone) continue;
            SCOPED_TRACE(byDepth[i]);
            EXPECT_EQ(MV_SaveBitmap("out", &source, format, kDepths[i], 0), StatusOk);
            const File expected = ReadFileBytes("out");
            // Emptied, so that the saved file cannot pass for the result of the conversion.
            WriteFileBytes("out", {});
            EXPECT_EQ(MV_DecompressALL("source", "out", byDepth[i]), StatusOk);
            EXPECT_EQ(ReadFileBytes("out"), expected);
        }
    }
    // -1 and 194 lie just outside the numbers of the table, and 6 is a gap within.
    for (const int type : {-1, 6, 194, INT_MIN}) EXPECT_EQ(MV_DecompressALL("source", "no", type), ErrBadParameter);
    EXPECT_EQ(MV_DecompressALL("missing", "no", 0), ErrOpen);
    EXPECT_FALSE(FileExists("no"));
}

TEST(DecompressAll, BilevelMetafileIsStoredAtEightBits) {
    Bitmap source = SaveSource(FmtPng, 24);
    Bitmap bilevel;
    // Saving as a 1-bit BMP and loading it again gives the two-colour picture, which type 13 then
    // stores at 8 bits.
    ASSERT_EQ(Load(Saved(source, FmtBmp, 1), bilevel), StatusOk);
    ASSERT_EQ(MV_DecompressALL("source", "out", 13), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), Saved(bilevel, FmtWmf, 8));
}

TEST(Convert, ResizesOnlyWhenBothSidesAreGiven) {
    // 40 by 24 is the size the source already has. With either side 0 the size is kept.
    for (const auto& [width, height] : {std::pair(0, 0), {17, 0}, {0, 50}, {40, 24}, {17, 50}}) {
        Bitmap expected = SaveSource(FmtBmp, 24);
        if (width != 0 && height != 0) MV_SizeBitmap(&expected, width, height);
        ASSERT_EQ(MV_FileConvert("source", "out", FmtPcx, width, height, 24, 0), StatusOk);
        // This call takes the size last, the one above takes it before depth and quality. It
        // writes over its own source, so the source is made anew in each pass.
        ASSERT_EQ(MV_ConvertFile("source", "source", FmtPcx, 24, 0, width, height), StatusOk);
        EXPECT_EQ(ReadFileBytes("out"), Saved(expected, FmtPcx));
        EXPECT_EQ(ReadFileBytes("source"), Saved(expected, FmtPcx));
    }
}

TEST(Convert, PassesOnTheFailureOfEachStep) {
    SaveSource(FmtBmp, 24);
    EXPECT_EQ(MV_ConvertFile("missing", "out", FmtPcx, 0, 0, 0, 0), ErrOpen);
    EXPECT_EQ(MV_ConvertFile("source", "out", FmtJfif, 0, 1, 0, 0), ErrQuality);
    EXPECT_EQ(MV_ConvertFile("source", "out", FmtPcx, 0, 0, -5, 5), ErrBadParameter);
    EXPECT_EQ(MV_FileConvert(nullptr, "out", FmtPcx, 0, 0, 0, 0), ErrNoFileName);
    EXPECT_EQ(MV_FileConvert("source", "out", FmtPhotoCd, 0, 0, 0, 0), ErrNotSupported);
    EXPECT_FALSE(FileExists("out"));
}

// The shortcut shows in that it ignores the depth asked for.
TEST(Convert, ShortcutTakesTrueColourTiffTargaAndBmpAtTheirOwnSize) {
    // Depth 8 is asked for throughout, so 24 bits in the result give the shortcut away. The BMP
    // row with width 40 shows that naming a width turns it off, even the picture's own and without
    // a height.
    const struct {
        int format;
        int bits;
        int width;
        bool shortcut;
    } cases[] = {{FmtTiff, 24, 0, true}, {FmtTga, 24, 0, true},  {FmtBmp, 24, 0, true},    {FmtBmp, 24, 40, false},
                 {FmtBmp, 8, 0, false},  {FmtPcx, 24, 0, false}, {FmtBmpOs2, 24, 0, false}};
    for (const auto& test : cases) {
        Bitmap source = SaveSource(test.format, test.bits);
        for (const int format : {5, 10, 11, 20, 21, 22, 23, 24}) {
            SCOPED_TRACE(std::to_string(test.format) + " to " + std::to_string(format));
            ASSERT_EQ(MV_ConvertFile("source", "out", format, 8, 20, test.width, 0), StatusOk);
            EXPECT_EQ(Shown(ReadFileBytes("out")), Shown(Saved(source, format, test.shortcut ? 24 : 8, 20)));
        }
    }
}

TEST(ProcessBitmap, RunsTheOperationOfEachNumber) {
    const auto reduce = [](BitmapRecord* bitmap, unsigned palette) {
        bitmap->DitherMethod = DitherBurkes;
        return MV_ColorResolution(bitmap, 4, palette, nullptr, nullptr);
    };
    // 30 goes to the rotation, 21 and 34 to the size, 250 to the intensity and 4 to the depth of
    // the colour reduction.
    const int params[] = {30, 21, 34, 250, 1, 4};
    const std::function<int(BitmapRecord*)> operations[] = {
        [](auto bitmap) { return MV_RotateBitmap(bitmap, 30, 1); },
        MV_FlipBitmap,
        [](auto bitmap) { return MV_SizeBitmap(bitmap, 21, 34); },
        MV_ReverseBitmap,
        [](auto bitmap) { return MV_ChangeBitmapIntensity(bitmap, 250); },
        [&](auto bitmap) { return reduce(bitmap, ColorResFixedPalette); },
        [&](auto bitmap) { return reduce(bitmap, ColorResOptimisedPalette); },
        MV_GrayScaleBitmap,
        [](auto bitmap) { return MV_HalfToneBitmap(bitmap, ScreenOrderedDither); },
    };
    for (int number = 0; number < std::ssize(operations); ++number) {
        SCOPED_TRACE(number);
        Bitmap actual = MakePicture(40, 24);
        Bitmap expected = MakePicture(40, 24);
        ASSERT_EQ(operations[number](&expected), StatusOk);
        ASSERT_EQ(MV_ProcessBitmap(&actual, number, params), StatusOk);
        EXPECT_EQ(ImageOf(actual), ImageOf(expected));
        // Of the nine, only the two colour reductions leave Burkes dithering set in the bitmap.
        EXPECT_EQ(actual.DitherMethod == DitherBurkes, number == 5 || number == 6);
        EXPECT_LT(MV_ProcessBitmap(nullptr, number, params), 0);
    }
}

TEST(ProcessBitmap, UnknownNumberIsItsOwnResultAndMissingParametersAreRefused) {
    Bitmap bitmap = MakePicture(8, 8);
    const Image before = ImageOf(bitmap);
    // 9 is the first number after the last operation. Unknown numbers come back as they are,
    // before the missing parameters matter.
    for (const int number : {9, -1, INT_MAX}) EXPECT_EQ(MV_ProcessBitmap(&bitmap, number, nullptr), number);
    EXPECT_EQ(MV_ProcessBitmap(&bitmap, ProcessSize, nullptr), ErrBadParameter);
    EXPECT_EQ(ImageOf(bitmap), before);
    // Flipping needs no parameters. It comes last because it changes the picture compared above.
    EXPECT_EQ(MV_ProcessBitmap(&bitmap, ProcessFlip, nullptr), StatusOk);
}

}  // namespace
}  // namespace mivo::test
