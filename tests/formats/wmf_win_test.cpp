/*
 * Plays metafiles through GDI and compares the pixels with pictures worked out by hand or with the
 * source picture. The files come from three places: hand-made records, the library's own writer
 * and GDI's recorder.
 */
#include <gtest/gtest.h>

#include <array>

#include "formats/metafiles.h"
#include "support/desktop_win.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Has a red left half and nothing on the right, in a window of 1440 x 720 from (100, 200).
File HalfRed() {
    // The rectangle of 720 x 720 starts at (100, 200), the corner of the bounds. No record sets a
    // window, so its place and scale come from the bounds in the header alone.
    const File plain = PlainMetafile({{0x2FC, 0, 0xFF, 0, 0}, {0x12D, 0}, {0x61D, 0x21, 0xF0, 720, 720, 200, 100}}, 1);
    return PlaceableMetafile({100, 200, 1540, 920}, 1440, plain);
}

TEST(WmfPlayback, ScalesTheWindowToTheResolution) {
    WriteFileBytes("picture", HalfRed());
    // Pixels that are not square still show the whole picture.
    for (const auto& [dpiX, dpiY, width, height] : {std::array{20, 20, 20, 10}, {0, 300, 96, 48}, {20, 60, 20, 30}}) {
        Bitmap bitmap;
        ASSERT_EQ(MV_LoadWMFBitmap("picture", &bitmap, dpiX, dpiY), StatusOk);
        Image expected = {width, height, {}};
        // Colours have red in the low byte; what no record paints is white.
        for (int i = 0; i < width * height; ++i) expected.pixels.push_back(i % width < width / 2 ? 0xFF : 0xFFFFFF);
        EXPECT_EQ(ImageOf(bitmap), expected) << dpiX << " x " << dpiY;
        EXPECT_EQ(std::pair(bitmap.XResolution, bitmap.YResolution),
                  dpiX == 0 ? std::pair(96, 96) : std::pair(dpiX, dpiY));
    }
    Bitmap bitmap;
    // One inch at this resolution would be 2147483647 pixels wide.
    EXPECT_EQ(MV_LoadWMFBitmap("picture", &bitmap, INT_MAX, INT_MAX), ErrBadImageSize);
    EXPECT_EQ(MV_LoadWMFBitmap("picture", &bitmap, -1, 96), ErrBadParameter);
    EXPECT_EQ(MV_LoadWMFBitmap("missing", &bitmap, 0, 0), ErrOpen);
}

TEST(WmfPlayback, ScalesOurOwnFilesToo) {
    Bitmap picture = FromImage({2, 1, {1, 2}});
    WriteFileBytes("picture", Saved(picture, FmtWmf));
    Bitmap doubled;
    // Our writer states 96 units to the inch, so 192 dpi turns each pixel into a block of 2 x 2.
    ASSERT_EQ(MV_LoadWMFBitmap("picture", &doubled, 192, 192), StatusOk);
    EXPECT_EQ(ImageOf(doubled), (Image{4, 2, {1, 1, 2, 2, 1, 1, 2, 2}}));
}

// The records whose lengths are checked one by one, drawing outside the picture.
void RecordOtherKinds(HDC recorder) {
    const Canvas source(5, 3);
    // Rows of a GDI bitmap fill whole 16-bit words, so 8 rows of 8 bits need 16 bytes.
    const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, File(16, 0x55).data());
    const HBRUSH brush = CreatePatternBrush(pattern);
    const HRGN region = CreateEllipticRgn(90, 90, 99, 99);
    TextOutA(recorder, 99, 99, "odd", 3);
    EXPECT_TRUE(BitBlt(recorder, 99, 99, 5, 3, source, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(recorder, 99, 99, 10, 9, source, 0, 0, 5, 3, SRCCOPY));
    EXPECT_TRUE(FillRgn(recorder, region, brush));
    EXPECT_TRUE(FrameRgn(recorder, region, brush, 1, 1));
    // The brush goes before the pattern it was made from.
    for (HGDIOBJ object : std::initializer_list<HGDIOBJ>{region, brush, pattern}) DeleteObject(object);
}

TEST(WmfPlayback, ReadsWhatGdiRecords) {
    Bitmap picture = MakePicture(12, 7);
    // 12 pixels of 3 bytes make 36, a multiple of 4, so the rows have no padding.
    const File rows = StorageOf(picture);
    const BITMAPINFO info = {{sizeof info.bmiHeader, 12, 7, 1, 24, BI_RGB, rows.size()}};
    const HDC recorder = CreateMetaFileA(nullptr);
    // The recorded file has no placeable header, so this extent is what gives the picture its
    // size.
    SetWindowExtEx(recorder, 12, 7, nullptr);
    RecordOtherKinds(recorder);
    StretchDIBits(recorder, 0, 0, 12, 7, 0, 0, 12, 7, rows.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    // Covers the same pixels as the call before. Both records must pass the length checks, but the
    // result shows this one on top.
    SetDIBitsToDevice(recorder, 0, 0, 12, 7, 0, 0, 0, 7, rows.data(), &info, DIB_RGB_COLORS);
    const HMETAFILE metafile = CloseMetaFile(recorder);
    // The first call only asks for the size, the second fills the buffer.
    File file(GetMetaFileBitsEx(metafile, 0, nullptr));
    GetMetaFileBitsEx(metafile, file.size(), file.data());
    DeleteMetaFile(metafile);
    EXPECT_EQ(Shown(file), ImageOf(picture));
}

TEST(WmfPlayback, NeedsStorageThatGdiCanDrawIn) {
    EXPECT_EQ(LoadStatus(HalfRed()), OnWin32s() ? ErrNotSupported : StatusOk);
}

}  // namespace
}  // namespace mivo::test
