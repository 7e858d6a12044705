/*
 * Pins down the largest width and height that the writers accept, and the depths they can store.
 * Pictures at a limit are saved and read back, and one pixel more must be refused with
 * ErrBadImageSize. Depths are tried through MV_SaveFile, which is given the wanted depth apart
 * from the picture's own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

TEST(SizeLimits, TheLargestSizeWorksAndOneMoreIsRefused) {
    // The PICT limit of 8191 at 24 bits comes from four row bytes a pixel, 32764 in all.
    const struct {
        int format, bits, width, height;
    } limits[] = {{FmtGif, 8, 65535, 65535},  {FmtPcx, 1, 65536, 65536},    {FmtPcx, 8, 65534, 65536},
                  {FmtTga, 32, 65535, 65535}, {FmtGemImg, 1, 65535, 65535}, {FmtMsp, 1, 65535, 65535},
                  {FmtWpg, 8, 65535, 65535},  {FmtPict, 8, 32767, 32767},   {FmtPict, 24, 8191, 32767}};
    for (const auto& [format, bits, width, height] : limits) {
        SCOPED_TRACE(format);
        for (const bool wide : {true, false}) {
            // Only one side is at its limit while the other is 1 or 2, which keeps the pictures
            // small.
            Bitmap largest = MakePicture(wide ? width : 1, wide ? 2 : height, {bits});
            EXPECT_EQ(Shown(Saved(largest, format)), ImageOf(largest));
            Bitmap beyond = MakePicture(wide ? width + 1 : 1, wide ? 1 : height + 1, {bits});
            EXPECT_EQ(MV_SaveBitmap("out", &beyond, format, 0, 0), ErrBadImageSize);
            // A refused save must leave no file behind.
            EXPECT_FALSE(FileExists("out"));
        }
    }
}

TEST(SizeLimits, EachWriterTakesOnlyTheDepthsItCanHold) {
    const std::pair<int, std::vector<int>> writers[] = {{FmtGif, {8}},
                                                        {FmtPcx, {1, 4, 8, 24}},
                                                        {FmtTga, {8, 16, 24, 32}},
                                                        {FmtPict, {1, 4, 8, 24}},
                                                        {FmtMacPaint, {1}},
                                                        {FmtGemImg, {1}},
                                                        {FmtMsp, {1}}};
    for (const auto& [format, depths] : writers) {
        for (const int bits : {1, 4, 8, 16, 24, 32}) {
            // The source has 4 bits in every round, so the status depends on the depth asked for
            // and not on the picture.
            Bitmap picture = MakePicture(5, 3, {4});
            const int status = MV_SaveFile("out", &picture, format, bits, 0, SaveFlagKeepPalette, nullptr, nullptr);
            EXPECT_EQ(status, std::ranges::count(depths, bits) ? StatusOk : ErrBitsPerPixel) << format << " " << bits;
        }
    }
}

TEST(SizeLimits, PngHasNoneInPractice) {
    // 125004 bytes of 1-bit pixels make a row of 1000032 pixels, just over the million at which
    // libpng stops by default.
    Bitmap wide = RowPicture(1, File(125004, 0x5A));
    EXPECT_EQ(StoredRows(Saved(wide, FmtPng)), StorageOf(wide));
}

}  // namespace
}  // namespace mivo::test
