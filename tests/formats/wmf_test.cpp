/*
 * Compares saved metafiles word for word with records built by hand, then feeds the reader sizes
 * to work out and records that are cut short. A MetaRecord is the function number followed by its
 * 16-bit parameters; PlainMetafile strings records together and PlaceableMetafile puts bounds and
 * units per inch in front. Nothing here depends on a picture being drawn, so the tests also hold
 * where playback is not supported.
 */
#include <gtest/gtest.h>

#include "formats/metafiles.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

TEST(Wmf, WritesItsRecordsExactly) {
    const auto start = [](int bits, int colours) {
        // Heights come before widths in these records. The picture size of 8 bytes fits both
        // depths: two rows of 3 bytes or of 1 byte, each padded to 4.
        return std::vector<MetaRecord>{
            {0x103, 1}, {0x20B, 0, 0}, {0x20C, 2, 1}, {0xF43, 0x20, 0xCC, 0, 2, 1, 0,       0, 2,       1, 0,
                                                       0,     40,   0,    1, 0, 2, 0,       1, bits,    0, 0,
                                                       8,     0,    0,    0, 0, 0, colours, 0, colours, 0}};
    };
    std::vector<MetaRecord> records = start(24, 0);
    // The bottom row comes first and each word has its low byte first, so RGB(4, 5, 6) becomes the
    // bytes 6, 5, 4 and a padding 0.
    records[3].insert(records[3].end(), {0x0506, 4, 0x0203, 1});
    Bitmap colours = FromImage({1, 2, {RGB(1, 2, 3), RGB(4, 5, 6)}}, {24, OrderRgb, ViewTopDown});
    ASSERT_EQ(MV_SaveWMFBitmap("out", &colours, 24), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), PlaceableMetafile({0, 0, 1, 2}, 96, PlainMetafile(records)));

    records = start(8, 256);
    MetaRecord palette = {0xF7, 0x300, 256};
    RGBQUAD entries[256] = {{1, 2, 3, 0}};
    for (const RGBQUAD entry : entries) {
        // The palette record has red first and the picture's own colour table blue first: the
        // first entry, blue 1, green 2, red 3, gives 0x0203, 1 here and 0x0201, 3 below.
        palette.insert(palette.end(), {entry.rgbRed | entry.rgbGreen << 8, entry.rgbBlue});
        records[3].insert(records[3].end(), {entry.rgbBlue | entry.rgbGreen << 8, entry.rgbRed});
    }
    records[3].insert(records[3].end(), 4, 0);
    // The palette must be selected before the picture is drawn. Inserting it moves the picture
    // from index 3 to 6, so this comes after the last use of records[3].
    records.insert(records.begin() + 3, {palette, {0x234, 0}, {0x35}});
    Bitmap indexed;
    MV_CreateBitmap(&indexed, AllocTypeDefault, 1, 2, 8, OrderRgb, entries, ViewBottomUp);
    EXPECT_EQ(Saved(indexed, FmtWmf), PlaceableMetafile({0, 0, 1, 2}, 96, PlainMetafile(records, 1)));

    // One more than the largest signed 16-bit number.
    Bitmap tooWide = MakePicture(32768, 1, {8});
    EXPECT_EQ(MV_SaveWMFBitmap("out", &tooWide, 8), ErrBadImageSize);
}

TEST(Wmf, FindsTheSize) {
    File standstill = PlainMetafile({{0x103, 8}});
    // Byte 18 is the low byte of the first record's length, just after the 18-byte header. A
    // record of length 0 would never lead on to the next.
    standstill[18] = 0;
    // 1440 x 720 units at 1440 to the inch are 1 x 0.5 inches, or 96 x 48 pixels at 96 dpi. Bounds
    // may be upside down, and with 0 units per inch a unit counts as a pixel. The extent in 0x20E
    // goes before that in 0x20C, without its sign.
    const std::tuple<File, int, int> cases[] = {{PlaceableMetafile({0, 0, 1440, 720}, 1440), 96, 48},
                                                {PlaceableMetafile({-10, 20, 20, 0}, 0), 30, 20},
                                                {PlainMetafile({{0x103, 8}, {0x20C, 500, 1000}}), 1000, 500},
                                                {PlainMetafile({{0x20E, -100, 200}, {0x20C, 500, 1000}}), 200, 100},
                                                {PlainMetafile({}), 640, 480},
                                                {standstill, 640, 480}};
    for (const auto& [file, width, height] : cases) {
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, static_cast<unsigned>(file.size())), StatusOk);
        EXPECT_EQ(std::tuple(+info.Format, info.Width, info.Height), std::tuple(+FmtWmf, width, height));
    }
}

TEST(Wmf, RefusesRecordsThatPromiseMoreThanTheyHold) {
    const auto status = [](const File& plain) { return LoadStatus(PlaceableMetafile({0, 0, 4, 4}, 96, plain)); };
    // Each record holds just enough, so that losing its last word makes it too short. The text of
    // 3 characters, for instance, needs two words, as one holds only 2.
    const MetaRecord complete[] = {{0x324, 2, 0, 0, 1, 1},
                                   {0x538, 2, 1, 1, 0, 0, 1, 1},
                                   {0xA32, 0, 0, 3, 0, 'a', 'b'},
                                   {0xF7, 0x300, 1, 0, 0},
                                   {0x626, 15, 2, 0},
                                   {0x12D, 500},
                                   {0x6FF, 0, 6, 0, 0, 34, 1, 2, 0, 0, 1, 1, 2, 0, 1, 0, 1, 2},
                                   {0x1F9, 0, 8, 2, 2, 0x101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2},
                                   {0x922, 0x20, 0xCC, 0, 0, 1, 1, 0, 0, 0, 17, 1, 4, 0x101, 0, 0},
                                   {0x940, 0x20, 0xCC, 0, 0, 1, 1, 0, 0, 12, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                   {0xF43, 0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0, 12, 0, 1, 2, 1, 24, 0, 0, 0, 0}};
    for (MetaRecord record : complete) {
        // Not compared with StatusOk, because a host that cannot draw answers ErrNotSupported to a
        // well-formed file.
        EXPECT_NE(status(PlainMetafile({record})), ErrBadFormat) << record[0];
        record.pop_back();
        EXPECT_EQ(status(PlainMetafile({record})), ErrBadFormat) << record[0];
        record[0] |= 0x7000;  // the same record to a player that ignores the high byte
        EXPECT_EQ(status(PlainMetafile({record})), ErrBadFormat) << record[0];
    }
    for (const int escape : {0x626, 0x26}) EXPECT_EQ(status(PlainMetafile({{escape, 9, 2, 0}})), ErrBadFormat);
    EXPECT_NE(status(PlainMetafile({{0x940, 0x21, 0xF0, 0, 0, 0, 1, 1, 0, 0}})), ErrBadFormat);  // needs no picture
    // The file's length at 6 is once too long and once shorter than the 9-word header. The
    // record's length at 18 is once below its 3-word minimum and once past the end; 0x80 in its
    // top byte makes a length that overflows 32 bits when doubled into bytes.
    for (const auto& [offset, value] : {std::pair{6, 99}, {6, 8}, {18, 2}, {18, 99}, {21, 0x80}}) {
        File file = PlainMetafile({{0x103, 8}});
        file[offset] = static_cast<uint8_t>(value);
        EXPECT_EQ(status(file), ErrBadFormat) << offset;
    }
}

}  // namespace
}  // namespace mivo::test
