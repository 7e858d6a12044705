/*
 * Compares saved files with bytes built by hand, and loads hand-made files to compare their stored
 * rows, shown colours or status. The small builders give a header to which each test appends
 * run-length codes, so a case holds little more than the codes it is about. Saving and loading are
 * checked apart, which keeps an error shared by writer and reader from cancelling out.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// GEM IMG, Microsoft Paint and WordPerfect graphics: three run-length schemes of one build.

FileBuilder Gem(int planes, int width, int height, int patternSize = 1) {
    // Eight big-endian words make the 16-byte header. patternSize is the number of bytes that a
    // pattern run repeats as a unit.
    return FileBuilder().BigEndian().U16({1, 8, planes, patternSize, 85, 85, width, height});
}

FileBuilder Msp(std::string_view key, int width, int height) {
    return FileBuilder().Text(key).U16({width, height}).PadTo(32);
}

FileBuilder Wpg() {
    // The 32-bit 16 is where the records start, which is also the length of this header.
    return FileBuilder().Text("\xFFWPC").U32({16}).U8({1, 0x16, 1}).PadTo(16);
}

FileBuilder WpgBitmap(int bits, int width, int height, FileBuilder before = Wpg()) {
    // The record's length byte stays 0, whatever is appended; the loads below decode the rows all
    // the same. Records that must precede the bitmap go into `before`.
    return before.U8({0x0B, 0}).U16({width, height, bits, 75, 75});
}

TEST(PaintFormats, WriteHeadersAndRunsExactly) {
    File varied(130);
    for (size_t i = 0; i < varied.size(); ++i) varied[i] = static_cast<uint8_t>(i + 1);
    const std::span<const uint8_t> some = varied;
    // The row holds 130 bytes of 0xFF, two zeros, two nines and 130 differing bytes, so the long
    // run and the long literal each exceed what one code can count in all three formats.
    Bitmap picture = RowPicture(1, FileBuilder().PadTo(130, 0xFF).U8({0, 0, 9, 9}).Append(varied));
    const int width = picture.Width;

    // 0xFF and 0x83 are 127 + 3 bytes of ones, 2 is two zero bytes, and 0, 2, 9 repeats the
    // one-byte pattern 9 twice. Literals follow 0x80 and a count, here 126 + 4.
    FileBuilder gem = Gem(1, width, 1).U8({0xFF, 0x83, 2, 0, 2, 9, 0x80, 126});
    ASSERT_EQ(MV_SaveIMGBitmap("out", &picture), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), gem.Append(some.first(126)).U8({0x80, 4}).Append(some.last(4)));

    FileBuilder msp = FileBuilder().Text("LinS").U16({width, 1, width, 1, width, 1, width, 1, 0, 0, 0x3A22}).PadTo(32);
    // 144 is the row's coded size: four runs of 3 bytes, then 1 + 126 and 1 + 4 for the literals.
    msp.U16({144}).U8({0, 127, 0xFF, 0, 3, 0xFF, 0, 2, 0, 0, 2, 9, 126});
    ASSERT_EQ(MV_SaveMSPBitmap("out", &picture), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), msp.Append(some.first(126)).U8({4}).Append(some.last(4)));

    FileBuilder wpg = Wpg().U8({0x0F, 6, 1, 0}).U16({width, 1}).U8({0x0E, 10}).U16({0, 2}).U8({0, 0, 0, 255, 255, 255});
    // 150 is 10 bytes of bitmap header and 140 of codes. It is written in the long form: 0xFF,
    // then the high word with its top bit set, then the low word. Runs split here as 126 + 4 and
    // literals as 125 + 5.
    wpg.U8({0x0B, 0xFF}).U16({0x8000, 150, width, 1, 1, 75, 75}).U8({0xFE, 0xFF, 0x84, 0xFF, 0x82, 0, 0x82, 9, 125});
    ASSERT_EQ(MV_SaveWPGBitmap("out", &picture, 1), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), wpg.Append(some.first(125)).U8({5}).Append(some.last(5)).U8({0x10, 0}));
}

TEST(PaintFormats, TheDarkerOfTwoColoursBecomesBlack) {
    for (const int format : {FmtGemImg, FmtMsp, FmtWpg}) {
        // RGBQUAD starts with blue, so entry 0 is a dark red. Neither entry is pure black or
        // white, yet the files show them so.
        const RGBQUAD palette[] = {{0, 0, 60, 0}, {250, 250, 250, 0}};
        Bitmap picture;
        ASSERT_EQ(MV_CreateBitmap(&picture, AllocTypeDefault, 2, 1, 1, OrderRgb, palette, ViewTopDown), StatusOk);
        MV_PutBitmapRow(&picture, "\x40", 0, 1);
        EXPECT_EQ(Shown(Saved(picture, format)), (Image{2, 1, {0, 0xFFFFFF}})) << format;
    }
}

// The best palette for such a picture has the same colour twice, or an unused black.
TEST(PaintFormats, APictureOfOneShadeKeepsIt) {
    for (const int format : {FmtGemImg, FmtMsp, FmtWpg, FmtMivoBilevel, FmtTiffFaxG4}) {
        for (const COLORREF shade : {0, 0xFFFFFF}) {
            Bitmap picture = MakePicture(2, 1, {24});
            ASSERT_EQ(MV_FillBitmap(&picture, shade), StatusOk);
            ASSERT_EQ(MV_SaveFile("out", &picture, format, 1, 0, SaveFlagKeepPalette, nullptr, nullptr), StatusOk);
            EXPECT_EQ(Shown(ReadFileBytes("out")), (Image{2, 1, {shade, shade}})) << format;
        }
    }
}

TEST(PaintFormats, DecodeEveryKindOfRecord) {
    const struct {
        File file;
        std::initializer_list<int> rows;
    } cases[] = {
        {Gem(1, 32, 1).U8({0x84}), {-1}},
        {Gem(1, 32, 3, 2).U8({0, 0, 255, 2, 0, 2, 1, 2, 0x81, 2, 0x80, 1, 7}), {0x02010201, 0x02010201, 0x070000FF}},
        {Gem(4, 4, 1).U8({0x80, 2, 0x84, 0x21}), {0x2184}},
        {Msp("DanM", 16, 2).U8({0, 1, 2, 3}), {0x0100, 0x0302}},
        {Msp("DanS", 32, 1).U8({9, 9, 0, 0, 5, 0, 3, 7, 1, 8}), {0x08070707}},
        {WpgBitmap(1, 32, 4).U8({0x80, 1, 0x82, 5, 1, 6, 0, 1, 0x89, 1}),
         {0x060505FF, 0x060505FF, 0x060505FF, 0x01010101}}};
    // Rows are given as little-endian words: 0x070000FF is FF 00 00 07, from 0x81, 2 and 0x80, 1,
    // 7. In the last case, 0, 1 repeats the row before it twice, not once.
    for (const auto& [file, rows] : cases) EXPECT_EQ(StoredRows(file), FileBuilder().U32(rows));
}

TEST(PaintFormats, FindTheirColours) {
    // Both skipped records use long lengths. The first ends at 20 + 300 = 320; the second has
    // 0x8001, 0, which is 65536 without the flag bit, and ends at 326 + 65536.
    FileBuilder longRecords =
        Wpg().U8({1, 0xFF}).U16({300}).PadTo(320).U8({1, 0xFF}).U16({0x8001, 0}).PadTo(326 + 65536);
    // The palette record sets two entries from index 5 on, so the pixel byte 0x65 shows entry 6
    // and then entry 5.
    longRecords.U8({0x0E, 10}).U16({5, 2}).U8({1, 2, 3, 4, 5, 6});
    const std::pair<File, Image> cases[] = {
        {Gem(4, 2, 1).U8({0x80, 1, 0x41}), {2, 1, {RGB(85, 170, 0), RGB(170, 0, 0)}}},
        {WpgBitmap(4, 2, 1, longRecords).U8({1, 0x65}), {2, 1, {RGB(4, 5, 6), RGB(1, 2, 3)}}},
        {WpgBitmap(1, 2, 1, Wpg().U8({0x0E, 7}).U16({0, 1}).U8({1, 0, 0})).U8({1, 0x40}), {2, 1, {0xFFFFFF, 0}}}};
    for (const auto& [file, image] : cases) EXPECT_EQ(Shown(file), image);
}

TEST(PaintFormats, RefuseWhatTheyCannotShow) {
    const std::pair<File, int> cases[] = {{Gem(1, 8, 1).U8({2}), StatusFailed},
                                          {Gem(1, 8, 1, 2).U8({0, 1, 5, 5}), StatusFailed},
                                          {Gem(1, 8, 1).U8({0x80, 0, 0x80, 0}), ErrRead},
                                          {Gem(2, 8, 1).U8({2}), ErrBadFormat},
                                          {Msp("LinS", 8, 1).U8({0, 0, 0, 2, 5}), StatusFailed},
                                          {Msp("LinS", 8, 1).PadTo(99), ErrRead},
                                          {WpgBitmap(1, 8, 2).U8({0x82, 5, 0x81, 5}), StatusFailed},
                                          {WpgBitmap(2, 4, 1).U8({1, 5}), ErrBadFormat},
                                          {WpgBitmap(8, 1, 1).U8({1, 5}), ErrBadFormat},
                                          {WpgBitmap(1, 8, 1, Wpg().U8({0x10, 0})).U8({1, 5}), ErrBadFormat}};
    // StatusFailed marks codes that overrun their row, such as two zero bytes for a row of one.
    // Data that ends early is ErrRead, as when empty literals use up the file.
    for (const auto& [file, status] : cases) EXPECT_EQ(LoadStatus(file), status);
}

}  // namespace
}  // namespace mivo::test
