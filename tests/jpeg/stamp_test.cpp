/*
 * Exercises writing a compressed picture with a small stamp beside it and reading that stamp back.
 * MV_CompressBitmapWithStamp writes a file that MV_GetCompressFileStamp then reopens by name, so
 * the tests pass state through files on disk. They compare pixels, raw bytes at fixed offsets and
 * status codes, and finally fail allocations one by one.
 */
#include <gtest/gtest.h>

#include "helpers.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

TEST(Stamp, ComesBackAsASmallUprightPictureBesideTheUnchangedLargeOne) {
    struct Case {
        int type, format;
        Layout layout;
        int bits, palette;
        double psnr;
    };
    // The last number is a PSNR floor. Grey and 24-bit stamps must exceed 40, while colours
    // squeezed into a palette get 28 when it is optimised and 18 when it is fixed.
    for (const Case& c : {
             Case{CompressContainer, FmtMivoJpeg, {24}, 24, 0, 40},
             Case{CompressContainer, FmtMivoJpeg, {BitsGrey}, 8, StampOptimisedPalette, 40},
             Case{CompressJfif, FmtJfif, {24, OrderRgb, ViewTopDown}, 24, 0, 40},
             Case{CompressJfif2x2, FmtJfif2x2, {32}, 8, StampOptimisedPalette, 28},
             Case{CompressJfif2x1, FmtJfif2x1, {16}, 8, StampFixedPalette, 18},
         }) {
        SCOPED_TRACE(c.layout);
        // small starts as a second copy because it is resampled in place to become the reference,
        // while picture must stay full size.
        Bitmap picture = FromImage(Gradients(90, 60), c.layout), small = FromImage(Gradients(90, 60), c.layout), stamp;
        picture.XResolution = 222;
        ASSERT_EQ(MV_CompressBitmapWithStamp(&picture, "file", c.type, 10, 31, 20, c.bits, c.palette), StatusOk);
        ASSERT_EQ(MV_GetCompressFileStamp("file", &stamp), StatusOk);
        MV_ResampleBitmap(&small, 31, 20);
        EXPECT_EQ(std::tuple(stamp.BitsPerPixel, stamp.ViewPerspective, stamp.XResolution),
                  std::tuple(c.bits, ViewTopDown, 222));
        EXPECT_TRUE(c.bits == 8 || stamp.ColourOrder == OrderBgr);
        EXPECT_GT(Psnr(ImageOf(stamp), ImageOf(small)), c.psnr);

        const File file = ReadFileBytes("file");
        // Saving the same picture without a stamp must decode to the same pixels, so adding a
        // stamp leaves the large image untouched.
        EXPECT_EQ(Shown(file), Shown(Saved(picture, c.format, c.layout.bits == BitsGrey ? 8 : 24, 10)));
        if (c.type == CompressContainer) continue;
        EXPECT_LE(MaxDifference(Djpeg(file), Shown(file)), 4);
        // The start marker (2 bytes) and the JFIF segment (18) end at 20; marker and length of the
        // next segment take 4 more, which puts JFXX at 24.
        EXPECT_EQ(Slice(file, 24, 32), File(FileBuilder().Text("JFXX").U8({0, c.bits == 8 ? 0x11 : 0x13, 31, 20})));
    }
}

TEST(Stamp, IsStoredAndReadAsRedGreenBlueFromTheTop) {
    const Image two = {1, 2, {RGB(1, 2, 3), RGB(4, 5, 6)}};
    Bitmap picture = FromImage(two), stamp;
    ASSERT_EQ(MV_CompressBitmapWithStamp(&picture, "container", CompressContainer, 10, 1, 2, 24, 0), StatusOk);
    EXPECT_EQ(Slice(ReadFileBytes("container"), 24, 33), (File{1, 2, 24, 1, 2, 3, 4, 5, 6}));

    const File plain = Cjpeg(two, "");
    const auto status = [&](const File& file) {
        WriteFileBytes("file", file);
        MV_FreeBitmap(&stamp);
        return MV_GetCompressFileStamp("file", &stamp);
    };
    const auto thumbnail = [&](const File& bytes) {
        // Replaces the 18-byte JFIF segment, keeping its 12 bytes from identifier to density and
        // putting new thumbnail dimensions and pixels after them.
        return Spliced(plain, 2, 18, Segment(0xE0, FileBuilder().Append(Slice(plain, 6, 18)).Append(bytes)));
    };
    ASSERT_EQ(status(thumbnail({1, 2, 1, 2, 3, 4, 5, 6})), StatusOk);
    EXPECT_EQ(ImageOf(stamp), two);
    // A 1 by 2 thumbnail needs 6 colour bytes; with 5 it counts as absent.
    EXPECT_EQ(status(thumbnail({1, 2, 1, 2, 3, 4, 5})), ErrJpegNoStamp);
    EXPECT_EQ(status(Spliced(plain, 20, 0, Segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10, 1, 1, 7, 7, 7}))),
              ErrJpegNoStamp);
    EXPECT_EQ(status(Saved(picture, FmtMivoJpeg, 24, 10)), ErrJpegNoStamp);
    EXPECT_EQ(status(Saved(picture, FmtTiffJpeg, 24, 10)), ErrJpegNoStamp);
    EXPECT_EQ(status(Saved(picture, FmtBmp)), ErrBadFormat);
    // Offset 26 holds the stamp's depth, the 24 seen in the slice above.
    EXPECT_EQ(status(Spliced(ReadFileBytes("container"), 26, 1, {16})), ErrBadFormat);
    EXPECT_EQ(MV_GetCompressFileStamp("missing", &stamp), ErrOpen);
    EXPECT_EQ(MV_GetCompressFileStamp(nullptr, &stamp), ErrNoFileName);
    EXPECT_EQ(MV_GetCompressFileStamp("file", nullptr), ErrNoBitmap);
}

TEST(Stamp, ArgumentsAreCheckedBeforeTheFileIsMade) {
    struct Case {
        int type, width, height, bits, status;
    };
    Bitmap picture = FromImage(Gradients(20, 20)), empty;
    const ProgressLog progress;
    // An 8-bit stamp needs its pixels plus a 768-byte palette within a 65535-byte segment: 254 x
    // 254 gives 65284, 255 x 255 gives 65793. At 24 bits, 147 x 147 x 3 is 64827 and 148 x 148 x 3
    // is 65712.
    for (const auto [type, width, height, bits, status] : {
             Case{1, 256, 1, 8, ErrBadImageSize},
             Case{2, 1, -1, 8, ErrBadImageSize},
             Case{1, 0, 1, 8, ErrBadImageSize},
             Case{2, 9, 9, 7, ErrNotSupported},
             Case{7, 9, 9, 8, ErrNotSupported},
             Case{1, 9, 9, 16, ErrBadParameter},
             Case{0, 255, 255, 8, ErrBadImageSize},
             Case{1, 148, 148, 24, ErrBadImageSize},
             Case{1, 254, 254, 8, StatusOk},
             Case{1, 147, 147, 24, StatusOk},
         }) {
        EXPECT_EQ(MV_CompressBitmapWithStamp(&picture, "file", type, 10, width, height, bits, 1), status) << width;
        // Successful cases must stay last, since the file they leave would break this check for a
        // later rejected one.
        EXPECT_EQ(FileExists("file"), status == StatusOk);
    }
    EXPECT_TRUE(progress.Calls().empty());
    EXPECT_EQ(MV_CompressBitmapWithStamp(&picture, nullptr, 1, 10, 9, 9, 8, 0), ErrBadParameter);
    EXPECT_EQ(MV_CompressBitmapWithStamp(&empty, "file", 1, 10, 9, 9, 8, 0), ErrBadParameter);
}

TEST(Stamp, SurvivesEveryFailedAllocation) {
    Bitmap picture = FromImage(Gradients(20, 20));
    // Moves the failure one allocation further each round and ends once a round finishes without
    // reaching it.
    for (int n = 1, fired = true; fired; ++n) {
        // Declared first so that it is destroyed last, after stamp and failing.
        const LeakCheck leaks;
        Bitmap stamp;
        const FailingAllocation failing(n);
        const bool done = MV_CompressBitmapWithStamp(&picture, "file", CompressJfif, 10, 5, 5, 8, 1) == StatusOk &&
                          MV_GetCompressFileStamp("file", &stamp) == StatusOk;
        fired = failing.Fired();
        EXPECT_TRUE(done || fired);
        // A failed round must not leave stamp marked as allocated.
        EXPECT_EQ(done, (stamp.Flags & BmpFlagAllocated) != 0);
    }
}

}  // namespace
}  // namespace mivo::test
