/*
 * Saves bitmaps as BMP files and checks the colours that come out, the state of the bitmap
 * afterwards and the error for each refusal. The expected picture is made separately with
 * MV_ColorResBitmap or MV_DitherBitmap, while the saved one is decoded again from the file "out",
 * so the two meet only as colours.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

Image SavedAndShown(BitmapRecord& bitmap, int bits, unsigned flags, SaveRowSourceCallback source = nullptr) {
    EXPECT_EQ(MV_SaveFile("out", &bitmap, FmtBmp, bits, 0, flags, source, nullptr), StatusOk);
    return Shown(ReadFileBytes("out"));
}

TEST(SaveFile, TheFlagsChooseThePalette) {
    constexpr unsigned kDiffused = DitherFloydSteinberg << ColorResDitherShift;
    // The mode is the MV_ColorResBitmap conversion whose colours the save must match. Going from
    // 24 to 8 bits diffuses to the fixed palette, or to an optimised one with SaveFlagKeepPalette.
    // From 8 to 8 without flags the dithering is ordered instead, and at 24 bits the fixed palette
    // flag changes no colours.
    const struct {
        int from, to;
        unsigned flags, mode;
    } cases[] = {{24, 8, 0, ColorResFixedPalette | kDiffused},
                 {24, 8, SaveFlagKeepPalette, ColorResOptimisedPalette | kDiffused},
                 {8, 8, SaveFlagFixedPalette, ColorResFixedPalette | kDiffused},
                 {8, 8, 0, ColorResFixedPalette | DitherOrdered << ColorResDitherShift},
                 {32, 24, SaveFlagFixedPalette, ColorResOrderBgr},
                 {4, 24, 0, ColorResOrderBgr}};
    for (const auto& c : cases) {
        Bitmap picture = MakePicture(30, 20, {c.from, OrderRgb}), expected;
        MV_ColorResBitmap(&picture, &expected, c.to, c.mode, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(SavedAndShown(picture, c.to, c.flags), ImageOf(expected)) << c.from << " to " << c.to;
    }
}

TEST(SaveFile, TheFixedPaletteFlagConvertsAtAnyDepthWhichReportsProgress) {
    Bitmap picture = MakePicture(3, 2);
    const ProgressLog progress;
    EXPECT_EQ(SavedAndShown(picture, 24, SaveFlagFixedPalette), ImageOf(picture));
    // The depth stays at 24, so these calls show that the conversion ran all the same; two rows
    // give the step of 50.
    EXPECT_EQ(progress.Calls(), (std::vector{0, 50, 100}));
}

TEST(SaveFile, SuppliedRowsAreDitheredOneByOne) {
    Bitmap picture = MakePicture(30, 20);
    const SaveRowSourceCallback ownRows = [](BitmapRecord* bitmap, unsigned char* buffer, int row, int, void*) {
        return int(MV_GetBitmapRow(bitmap, buffer, row, bitmap->BytesPerLine) > 0);
    };
    const Image shown = SavedAndShown(picture, 4, SaveFlagKeepPalette, ownRows);
    // Must follow the save, because the row source reads from this same picture. Despite
    // SaveFlagKeepPalette the result is ordered dithering.
    MV_DitherBitmap(&picture, DitherOrdered, 4);
    EXPECT_EQ(shown, ImageOf(picture));
}

// A format's own save call at depth 0 writes the bitmap as it is; only 1 bit asks for black and white.
TEST(SaveFile, AFormatsOwnCallKeepsThePaletteAtTheBitmapsDepth) {
    for (const int bits : {1, 4, 8, 24}) {
        Bitmap picture = MakePicture(9, 5, {bits}, 2);
        ASSERT_EQ(MV_SaveBMPBitmap("out", &picture, 0, BmpKindWindows), StatusOk);
        EXPECT_EQ(Shown(ReadFileBytes("out")), ImageOf(picture)) << bits << " bits";
    }
    Bitmap colours = MakePicture(9, 5, {8}), expected;
    ASSERT_EQ(MV_SaveBMPBitmap("out", &colours, 1, BmpKindWindows), StatusOk);
    MV_ColorResBitmap(&colours, &expected, 1, ColorResFixedPalette | DitherFloydSteinberg << ColorResDitherShift,
                      nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(Shown(ReadFileBytes("out")), ImageOf(expected));
}

TEST(SaveFile, LeavesTheBitmapReleasedAndNamesEachRefusal) {
    Bitmap picture = MakePicture(3, 3);
    MV_AccessBitmap(&picture);
    EXPECT_EQ(MV_SaveBitmap("out", &picture, FmtBmp, 0, 0), StatusOk);
    EXPECT_FALSE(picture.Flags & BmpFlagAccessed);

    // The last number would pass for FmtBmp if it were cut to its low byte.
    for (const int format : {0, int{FmtNoloss}, int{FmtPhotoCd}, int{FmtEpsTiffPreview}, 256 + FmtBmp}) {
        EXPECT_EQ(MV_SaveBitmap("out", &picture, format, 0, 0), ErrNotSupported);
    }
    EXPECT_EQ(MV_SaveBitmap("out", &picture, FmtBmp, 16, 0), ErrBitsPerPixel);
    EXPECT_EQ(MV_SaveBitmap("no/such/folder", &picture, FmtBmp, 0, 0), ErrCreate);

    // Both outputs start with wrong values, so null and zero afterwards must come from the failed
    // call.
    HGLOBAL block = &picture;
    unsigned size = 1;
    EXPECT_EQ(MV_SaveBitmapMemory(&block, &picture, FmtBmp, 16, 0, &size), ErrBitsPerPixel);
    EXPECT_TRUE(block == nullptr && size == 0);
}

// The file grows in memory until it cannot: a failed write, and nothing handed out or left behind.
TEST(SaveFile, AMemoryFileThatCannotGrowIsAFailedWrite) {
    // At 24 bits the pixels take 600 * 200 = 120000 bytes, well past the ceiling of 65536. The
    // picture itself is made before the ceiling applies.
    Bitmap picture = MakePicture(200, 200);
    HGLOBAL block = &picture;
    unsigned size = 1;
    const AllocationCeiling ceiling(65536);
    EXPECT_EQ(MV_SaveBitmapMemory(&block, &picture, FmtBmp, 0, 0, &size), ErrWrite);
    EXPECT_TRUE(block == nullptr && size == 0);
}

}  // namespace
}  // namespace mivo::test
