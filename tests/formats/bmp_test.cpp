/*
 * Checks BMP files byte by byte as they are written, and by their decoded rows or colours as they
 * are read. Input is either a saved picture, sometimes cut short, or built by Headers, whose
 * palette makes a pixel's index its blue value. That lets a test state the expected rows as plain
 * indexes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Headers with a palette of four entries.
FileBuilder Headers(int width, int height, int bits, int compression, int size = 40) {
    FileBuilder file;
    // The pixels follow 14 bytes of file header, the info header and 16 bytes of palette, at 70
    // for the usual size of 40. A larger size is filled up by PadTo, and a negative height passes
    // through as given.
    file.Text("BM").U32({0, 0, 14 + size + 16, size, width, height}).U16({1, bits});
    return file.U32({compression, 0, 0, 3937, 4}).PadTo(14 + size).U32({0, 1, 2, 3});
}

TEST(Bmp, WritesItsHeadersExactly) {
    Bitmap picture = FromImage({2, 1, {RGB(255, 255, 255), 0}}, {1});
    picture.XResolution = 300;
    FileBuilder windows, os2;
    // The Windows file has 14 + 40 + 8 + 4 = 66 bytes, with the pixels at 62. The older header has
    // 12 bytes, 16-bit sizes and palette entries of 3 bytes, which makes 36. In both, 0x80 is a
    // white pixel followed by a black one.
    windows.Text("BM").U32({66, 0, 62, 40, 2, 1}).U16({1, 1}).U32({0, 4, 11811, 5906, 0, 0, 0, 0xFFFFFF, 0x80});
    os2.Text("BM").U32({36, 0, 32, 12}).U16({2, 1, 1, 1}).U8({0, 0, 0, 255, 255, 255}).U32({0x80});
    for (const auto& [kind, expected] : {std::pair{BmpKindWindows, windows}, {BmpKindOs2, os2}}) {
        ASSERT_EQ(MV_SaveBMPBitmap("out", &picture, 1, kind), StatusOk);
        EXPECT_EQ(ReadFileBytes("out"), expected);
    }

    FileInfoRecord info;
    // 54 bytes end right after the headers, so the description must do without palette and pixels.
    ASSERT_EQ(MV_FileInfoMemory(windows.data(), &info, 54), StatusOk);
    EXPECT_EQ(std::tuple(info.XResolution, info.YResolution, info.HeaderSize), std::tuple(300, 150, 48));
    EXPECT_STREQ(info.Name, "DUMMY");
}

TEST(Bmp, EachHeaderIsReportedAsItsOwnKindAndLoadsAsWindows) {
    Bitmap picture = MakePicture(5, 3, {4});
    const std::tuple<int, int, int> kinds[] = {
        {BmpKindWindows, FmtBmp, 40 + 4 * 16}, {BmpKindOs2, FmtBmpOs2, 0}, {BmpKindOs2v2, FmtBmpOs2v2, 0}};
    for (const auto& [kind, format, headerSize] : kinds) {
        ASSERT_EQ(MV_SaveBMPBitmap("out", &picture, 4, kind), StatusOk);
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfo("out", &info), StatusOk);
        EXPECT_EQ(std::tuple(+info.Format, info.HeaderSize, info.ViewPerspective, info.ColourOrder),
                  std::tuple(format, headerSize, +ViewBottomUp, +OrderRgb));
        Bitmap loaded;
        ASSERT_EQ(MV_LoadBMPBitmap("out", &loaded), StatusOk);
        EXPECT_EQ(loaded.SourceFormat, FmtBmp);
        EXPECT_EQ(ImageOf(loaded), ImageOf(picture));
    }

    // Only the horizontal field tells whether a Windows header gives a resolution. Headers fills in the vertical one.
    File file = Headers(1, 1, 8, BI_RGB).U32({0});
    for (const auto& [horizontal, dpi] : {std::pair{0, 0}, {3937, 100}}) {
        // Byte 38 is the horizontal field, 24 bytes into the info header.
        std::memcpy(&file[38], &horizontal, 4);
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, unsigned(file.size())), StatusOk);
        EXPECT_EQ(std::pair(info.XResolution, info.YResolution), std::pair(dpi, dpi));
    }
}

TEST(Bmp, DecodesRunsDeltasAndOverruns) {
    // After three pixels of 1, the delta moves from x 3 to 0 plus, which is the next row's
    // business: a run of 1 gives index 3 here, then the delta goes 1 right and 2 down, to x 2 in
    // row 2. The run of 9 is clipped to the two pixels left there, and skipped pixels are 0.
    EXPECT_EQ(StoredRows(Headers(4, 5, 8, BI_RLE8).U8({1, 3, 0, 2, 1, 2, 9, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1})),
              (File{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 0, 0, 0, 0, 0}));
    // The run of 5 alternates 1 and 2 and ends within a byte, so the three literal pixels 3, 2, 1
    // start in its low half.
    EXPECT_EQ(StoredRows(Headers(8, 1, 4, BI_RLE4).U8({5, 0x12, 0, 3, 0x32, 0x10})), (File{0x12, 0x12, 0x13, 0x21}));
}

// A file that ends before its last pixel is an error, but the rows before that reach the callback. Only the padding or
// the end code after the last pixel may be missing.
TEST(Bmp, RowsBeforeTheEndOfTheDataAreDelivered) {
    Bitmap picture = MakePicture(5, 4, {8});
    const File plain = Saved(picture, FmtBmp);
    const File runs = Headers(2, 3, 8, BI_RLE8).U8({2, 7, 0, 0, 2, 8, 0, 0, 2, 9, 0, 0, 0, 1});
    const File stored = StorageOf(picture);
    const File runRows = {7, 7, 0, 0, 8, 8, 0, 0, 9, 9, 0, 0};
    // Rows of 5 pixels are padded to 8 bytes, and 1078 is where they start. Three bytes into the
    // third row leave two whole rows; five bytes into the fourth leave out only padding. In the
    // run file, 5 bytes cut the second run in half, and 10 end just after the last one.
    const struct {
        const File& file;
        size_t size;
        int status, rows;
        const File& expected;
        size_t rowBytes;
    } cases[] = {{plain, 1078 + 2 * 8 + 3, ErrRead, 2, stored, 8},
                 {plain, 1078 + 3 * 8 + 5, StatusOk, 4, stored, 8},
                 {runs, 70 + 5, ErrRead, 1, runRows, 4},
                 {runs, 70 + 10, StatusOk, 3, runRows, 4}};
    for (const auto& c : cases) {
        Bitmap bitmap;
        RowCollector rows;
        EXPECT_EQ(MV_LoadMemory(c.file.data(), &bitmap, 0, OrderBgr, 0, RowCollector::Collect, &rows, unsigned(c.size)),
                  c.status)
            << c.size;
        EXPECT_EQ(rows.bytes, File(c.expected.begin(), c.expected.begin() + c.rows * c.rowBytes)) << c.size;
        // Stored rows that need no change are read straight into the bitmap, all but the cut one at once.
        Bitmap whole;
        EXPECT_EQ(Load(std::span(c.file).first(c.size), whole), c.status) << c.size;
        if (c.status == StatusOk) {
            EXPECT_EQ(StorageOf(whole), c.expected) << c.size;
        }
    }
}

// Neither the pixels read from a file nor those written to memory pass through a copy of the whole picture.
TEST(Bmp, AWholeLoadOrSaveHoldsLittleBesideThePicture) {
    Bitmap picture = MakePicture(1001, 1000, {24});
    // The image takes 3004 * 1000 bytes, so a second copy would far exceed the slack of 64 KiB.
    const size_t image = picture.ImageSize, header = 54, slack = 64 << 10;
    {
        const PeakMemory peak;
        const File file = Saved(picture, FmtBmp);
        EXPECT_EQ(file.size(), header + image);
        EXPECT_LT(peak.Bytes(), file.size() + slack);
        WriteFileBytes("picture", file);
    }
    Bitmap loaded;
    const PeakMemory peak;
    ASSERT_EQ(MV_LoadBitmap("picture", &loaded, 0, OrderUnspecified), StatusOk);
    EXPECT_LT(peak.Bytes(), image + slack);
    EXPECT_EQ(StorageOf(loaded), StorageOf(picture));
}

TEST(Bmp, ReadsTopDownFilesArraysAndShortPalettes) {
    const Image upright = {1, 2, {RGB(0, 0, 1), RGB(0, 0, 3)}};
    EXPECT_EQ(Shown(Headers(1, -2, 8, BI_RGB).U32({1}).U8({3})), upright);
    EXPECT_EQ(Shown(Headers(1, 2, 8, BI_RGB, 124).U32({3, 1})), upright);

    // Byte 24 is the low byte of the inner offset, which goes from 70 to 84 without a carry.
    File array = FileBuilder().Text("BA").PadTo(14).Append(Headers(1, 2, 8, BI_RGB).U32({3, 1}));
    array[24] += 14;  // the offset of the pixels counts from the start of the file
    EXPECT_EQ(Shown(array), upright);
}

TEST(Bmp, RefusesWhatItCannotShow) {
    // Run-length data may be tiny for a huge picture, so 65536 by 65536 must be refused by its
    // header alone. The last file ends one pixel short.
    const std::pair<File, int> cases[] = {{Headers(1, 1, 16, BI_RGB).U32({0}), ErrBadFormat},
                                          {Headers(1, 1, 8, BI_RLE4).U8({1, 1}), ErrBadFormat},
                                          {Headers(1, 1, 24, BI_RLE8).U8({3, 1}), ErrBadFormat},
                                          {Headers(-1, 1, 8, BI_RGB).U32({0}), ErrBadImageSize},
                                          {Headers(65536, 65536, 8, BI_RLE8).U8({0, 1}), ErrBadImageSize},
                                          {Headers(2, 2, 8, BI_RLE8).U8({2, 1, 0, 0, 1, 1}), ErrRead}};
    for (const auto& [file, status] : cases) {
        Bitmap bitmap;
        EXPECT_EQ(Load(file, bitmap), status);
    }
}

TEST(Bmp, OnlyTheOldestHeaderLimitsTheWidth) {
    Bitmap wide = MakePicture(65536, 1, {8});
    // The width field of this header has 16 bits and ends at 65535. The refusal must come before
    // the file is created.
    EXPECT_EQ(MV_SaveBMPBitmap("out", &wide, 8, BmpKindOs2), ErrBadImageSize);
    EXPECT_FALSE(FileExists("out"));
    ASSERT_EQ(MV_SaveBMPBitmap("out", &wide, 8, BmpKindOs2v2), StatusOk);
    Bitmap loaded;
    ASSERT_EQ(MV_LoadBMPBitmap("out", &loaded), StatusOk);
    EXPECT_EQ(ImageOf(loaded), ImageOf(wide));
}

}  // namespace
}  // namespace mivo::test
