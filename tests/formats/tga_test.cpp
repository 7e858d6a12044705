/*
 * Checks Targa files, from header bytes to colour maps, packets and the four corners a picture may
 * start from. Header writes the 18 byte header and a two-letter identification, and a test adds
 * the map, if there is one, and the pixels. Expected images come back through Shown, while the
 * format's own loader hands its rows to a RowCollector.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

struct Map {
    // The pixel value that stands for the first stored entry.
    int first = 0;
    int entries = 0;
    int bits = 0;
};

// The first byte announces the two bytes of "id", which the reader must pass over before the map
// or the pixels. The origin is 10, 20 in every file.
FileBuilder Header(int type, int width, int height, int bits, int descriptor = 0, Map map = {}) {
    FileBuilder file;
    file.U8({2, map.entries > 0, type}).U16({map.first, map.entries}).U8({map.bits});
    return file.U16({10, 20, width, height}).U8({bits, descriptor}).Text("id");
}

TEST(Tga, WritesItsHeaderExactly) {
    Bitmap picture = RowPicture(16, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(MV_SaveTGABitmap("out", &picture, 16), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), FileBuilder().U8({0, 0, 2}).PadTo(12).U16({3, 1}).U8({16, 0, 1, 2, 3, 4, 5, 6}));

    Bitmap mapped = RowPicture(8, {9});
    File file = Saved(mapped, FmtTga);
    FileInfoRecord info;
    // The header and 256 map entries of 3 bytes make 18 + 768 = 786; the one pixel is byte 787.
    ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, 787), StatusOk);
    EXPECT_EQ(std::tuple(info.HeaderSize, info.ViewPerspective, info.ColourOrder), std::tuple(786, 2, 0));
    file.resize(18);
    EXPECT_EQ(file, FileBuilder().U8({0, 1, 1}).U16({0, 256}).U8({24}).U16({0, 0, 1, 1}).U8({8, 0}));
}

TEST(Tga, ReadsFromEveryCorner) {
    // Bit 0x20 says that the top row comes first and 0x10 that rows run from right to left. With
    // neither, the bottom row 3 4 is stored first.
    const std::pair<int, File> cases[] = {
        {0, {3, 4, 1, 2}}, {0x10, {4, 3, 2, 1}}, {0x20, {1, 2, 3, 4}}, {0x30, {2, 1, 4, 3}}};
    for (const auto& [descriptor, pixels] : cases) {
        EXPECT_EQ(Shown(Header(3, 2, 2, 8, descriptor).Append(pixels)),
                  (Image{2, 2, {0x010101, 0x020202, 0x030303, 0x040404}}));
    }
}

TEST(Tga, ReadsColourMapsAndPackets) {
    // A map that starts at 7 turns pixel 8 into its second entry, stored blue first as 4 5 6. In
    // 15 bits, 0x0030 is green 1 and blue 16, shown as 8 and 132. A 24-bit picture skips its map,
    // here 9 9. In the last file, 0x82 repeats blue three times and 9 promises ten pixels where
    // three follow.
    const std::pair<File, Image> cases[] = {
        {Header(1, 2, 1, 8, 0, {7, 2, 24}).U8({1, 2, 3, 4, 5, 6, 8, 7}), {2, 1, {RGB(6, 5, 4), RGB(3, 2, 1)}}},
        {Header(1, 2, 1, 8, 0, {0, 2, 15}).U16({0x7C00, 0x0030}).U8({0, 1}), {2, 1, {RGB(255, 0, 0), RGB(0, 8, 132)}}},
        {Header(1, 1, 1, 8, 0, {255, 2, 32}).U32({0x010203, 0}).U8({255}), {1, 1, {RGB(1, 2, 3)}}},
        {Header(2, 1, 1, 24, 0, {0, 1, 16}).U8({9, 9, 3, 2, 1}), {1, 1, {RGB(1, 2, 3)}}},
        // Both kinds of packet cross a row's end, and the last promises too much.
        {Header(10, 2, 3, 16, 0x20).U8({0x82, 31, 0, 9}).U16({0, 0x7C00, 0}),
         {2, 3, {0xFF0000, 0xFF0000, 0xFF0000, 0, 0xFF, 0}}}};
    for (const auto& [file, image] : cases) EXPECT_EQ(Shown(file), image);
}

TEST(Tga, ItsOwnLoaderGivesTheOriginAnd24Bits) {
    WriteFileBytes("in", Header(2, 1, 1, 16).U16({1 << 10 | 31}));
    Bitmap record;
    record.ColourOrder = OrderUnspecified;
    RowCollector rows;
    ASSERT_EQ(MV_LoadTGAFile("in", &record, RowCollector::Collect, 24, &rows), StatusOk);
    // The two bytes of the pixel become three, blue first, and a zero pads the row to four.
    EXPECT_EQ(rows.bytes, (File{255, 0, 15, 0}));
    EXPECT_EQ(std::pair(record.DisplayX, record.DisplayY), std::pair(10, 20));
}

TEST(Tga, RefusesWhatItCannotShow) {
    // Both wide files stop at 99 bytes. ErrRead at 16000 pixels therefore shows that the width was
    // accepted, and ErrBadFormat at 16001 that it was not. In the last case 0x81 repeats only two
    // of three pixels before the data end.
    const std::pair<File, int> cases[] = {{Header(3, 1, 1, 16).U16({0}), ErrTgaType},
                                          {Header(3, 1, 1, 8, 0x40).U8({0}), ErrTgaType},
                                          {Header(1, 1, 1, 8, 0, {0, 1, 8}).U16({0}), ErrTgaType},
                                          {Header(1, 1, 1, 8).U8({0}), ErrBadFormat},
                                          {Header(2, 16000, 1, 32).PadTo(99), ErrRead},
                                          {Header(2, 16001, 1, 32).PadTo(99), ErrBadFormat},
                                          {Header(11, 3, 1, 8).U8({0x81, 5}), ErrRead}};
    for (const auto& [file, status] : cases) EXPECT_EQ(LoadStatus(file), status);
}

}  // namespace
}  // namespace mivo::test
