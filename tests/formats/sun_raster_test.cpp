/*
 * Checks the Sun raster format in both directions with hand-written bytes. Header gives the eight
 * words of the file header, and a test appends the colour map and the rows. Expected files are
 * compared with what the writers produce, while other variants go through Shown, LoadStatus or the
 * format's own loader with a RowCollector.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// The data length is the last parameter but the fifth word of the file. The reading tests leave it
// 0, so the reader must manage without it.
FileBuilder Header(int width, int height, int bits, int type, int mapType = 0, int mapSize = 0, int length = 0) {
    return FileBuilder().BigEndian().U32({0x59A66A95, width, height, bits, length, type, mapType, mapSize});
}

constexpr COLORREF Gray(int level) {
    return RGB(level, level, level);
}

TEST(SunRaster, WritesItsHeaderAndRowsExactly) {
    Bitmap colours = FromImage({1, 2, {RGB(1, 2, 3), RGB(4, 5, 6)}}, {24, OrderRgb});
    Bitmap bilevel = FromImage({2, 1, {Gray(255), 0}}, {1});
    // A 24-bit row of one pixel has 3 bytes and is made even with a zero, so two rows take 8. At
    // 32 bits the fourth byte belongs to the pixel, and the data come out the same.
    EXPECT_EQ(Saved(colours, FmtSunRaster), Header(1, 2, 24, 1, 0, 0, 8).U8({3, 2, 1, 0, 6, 5, 4, 0}));
    EXPECT_EQ(Saved(colours, FmtSunRaster, 32), Header(1, 2, 32, 1, 0, 0, 8).U8({3, 2, 1, 0, 6, 5, 4, 0}));
    ASSERT_EQ(MV_SaveRASBitmap("out", &bilevel, 1), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), Header(2, 1, 1, 1, 1, 6, 2).U8({0, 255, 0, 255, 0, 255, 0x80, 0}));

    // No other program reads 4 bits: the first pixel has the high nibble, and a row is made even.
    RGBQUAD sixteen[16];
    // RGBQUAD starts with blue, so entry i has blue i, green 16 + i and red 32 + i. The file
    // stores the map by planes instead, red first.
    for (int i = 0; i < 16; ++i) sixteen[i] = {BYTE(i), BYTE(16 + i), BYTE(32 + i), 0};
    Bitmap nibbles;
    ASSERT_EQ(MV_CreateBitmap(&nibbles, AllocTypeDefault, 5, 2, 4, OrderRgb, sixteen, ViewTopDown), StatusOk);
    MV_PutBitmapRow(&nibbles, "\x01\x23\x40", 0, 3);
    MV_PutBitmapRow(&nibbles, "\x56\x78\x90", 1, 3);
    FileBuilder planes = Header(5, 2, 4, 1, 1, 48, 8);
    for (const int plane : {32, 16, 0}) {  // red, green, blue
        for (int i = 0; i < 16; ++i) planes.U8({plane + i});
    }
    EXPECT_EQ(Saved(nibbles, FmtSunRaster), planes.U8({1, 0x23, 0x40, 0, 0x56, 0x78, 0x90, 0}));

    // One more than 16 bits can count; the header has 32 for the width.
    Bitmap wide = MakePicture(65537, 1, {1});
    EXPECT_EQ(Shown(Saved(wide, FmtSunRaster)), ImageOf(wide));
}

TEST(SunRaster, ReadsEveryVariant) {
    // 900 bytes are three planes of 300 entries, more than 8-bit pixels can reach. The planes end
    // at 332, 632 and 932, counted from the 32 byte header.
    FileBuilder longMap = Header(1, 1, 8, 1, 1, 900).PadTo(332, 1).PadTo(632, 2).PadTo(932, 3);
    // In type 2, 0x80 2 v stands for three bytes v, and 0x80 0 for a single 0x80. Runs cover the
    // pad bytes and cross rows: the second case unpacks to 5 5, 5 0 and 6 6, of which the first of
    // each pair shows. Type 3 stores red first, type 1 blue.
    const std::pair<File, Image> cases[] = {
        {Header(4, 1, 8, 2).U8({0x80, 2, 0x41, 0x80, 0}), {4, 1, {Gray(0x41), Gray(0x41), Gray(0x41), Gray(0x80)}}},
        {Header(1, 3, 8, 2).U8({0x80, 2, 5, 0, 0x80, 1, 6}), {1, 3, {Gray(5), Gray(5), Gray(6)}}},
        {Header(2, 1, 1, 0).U8({0x80}), {2, 1, {Gray(255), 0}}},
        {Header(2, 1, 4, 1, 2, 2).U8({9, 9, 0xF1}), {2, 1, {Gray(255), Gray(17)}}},
        {Header(2, 1, 8, 1, 1, 6).U8({1, 2, 3, 4, 5, 6, 1, 0}), {2, 1, {RGB(2, 4, 6), RGB(1, 3, 5)}}},
        {longMap.U8({255}), {1, 1, {RGB(1, 2, 3)}}},
        {Header(1, 1, 24, 3).U8({1, 2, 3}), {1, 1, {RGB(1, 2, 3)}}},
        {Header(1, 1, 32, 1).U8({1, 2, 3, 4}), {1, 1, {RGB(3, 2, 1)}}}};
    for (const auto& [file, image] : cases) EXPECT_EQ(Shown(file), image);
}

TEST(SunRaster, ItsOwnLoaderNarrows32BitsTo24) {
    WriteFileBytes("picture", Header(1, 1, 32, 3).U8({1, 2, 3, 4}));
    Bitmap record;
    record.ColourOrder = OrderBgr;
    RowCollector rows;
    ASSERT_EQ(MV_LoadRASFile("picture", &record, RowCollector::Collect, 24, &rows), StatusOk);
    // The fourth byte of the pixel, 4, is dropped; the zero pads the row to four bytes.
    EXPECT_EQ(rows.bytes, (File{3, 2, 1, 0}));
}

TEST(SunRaster, RefusesWhatItCannotShow) {
    EXPECT_EQ(LoadStatus(Header(2, 1, 8, 2).U8({0x80, 255, 1})), StatusFailed);
    EXPECT_EQ(LoadStatus(Header(1, 1, 16, 1).U8({1, 2})), ErrBadFormat);
    EXPECT_EQ(LoadStatus(Header(1, 1, 8, 1, 1, 768).U8({1, 2})), ErrRead);
    const File tiff = Header(1, 1, 8, 4).U8({1, 2});
    EXPECT_EQ(LoadStatus(tiff), ErrBadFormat);
    FileInfoRecord info;
    // 30 bytes end inside the last header word but include the type, so the information names a
    // kind that the loader refuses.
    ASSERT_EQ(MV_FileInfoMemory(tiff.data(), &info, 30), StatusOk);
    EXPECT_STREQ(info.Compression, "Embedded TIFF");
}

}  // namespace
}  // namespace mivo::test
