/*
 * Checks the reading and writing of PICT pictures byte by byte. Pict chains opcodes onto a
 * FileBuilder: its constructor lays the fixed start of a picture, Indexed or Direct adds a pixel
 * map up to its transfer mode, and the test appends the row data by hand. Such files go through
 * Shown or LoadStatus to the loader, while Saved gives the writer's bytes for comparison.
 * ImageMagick serves as a second reader and writer.
 */
#include <gtest/gtest.h>

#include <array>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

struct Pict : FileBuilder {
    // The zeros up to 514 cover the 512 byte preamble and the size word. The seven words end at
    // 528 with the header opcode 0xC00, whose 24 bytes of data stay zero up to 552.
    Pict(int width, int height) { BigEndian().PadTo(514).U16({0, 0, height, width, 0x11, 0x2FF, 0xC00}).PadTo(552); }

    // 8 bits, with the colours 0 to 2 of red `red`, and blue their index.
    Pict& Indexed(int rowBytes, int top, int bottom, int width, int red = 0) {
        // The last long holds the colour table's flags, 0, and its highest index, 2, so three
        // entries follow.
        U16({0x98, 0x8000 | rowBytes, top, 0, bottom, width, 0, 0, 0, 0, 72, 0, 72, 0, 0, 8, 1, 8})
            .U32({0, 0, 0, 0, 2});
        // The value word is 7 in all three entries, so the expected colours come out only if
        // entries go by position. Green 0xFF has the high byte 0 and shows as 0.
        for (int i = 0; i < 3; ++i) U16({7, red << 8, 0xFF, i << 8});
        return Boxes(top, bottom, width);
    }
    Pict& Direct(int width, int packType, int components, int componentSize) {
        U16({0x9A, 0, 255, 0x8000 | 4 * width, 0, 0, 1, width, 0, packType, 0, 0, 72, 0, 72, 0, 16, 32});
        U16({components, componentSize}).U32({0, 0, 0});
        return Boxes(0, 1, width);
    }
    Pict& Boxes(int top, int bottom, int width) { return With({top, 0, bottom, width, top, 0, bottom, width, 0}); }
    // The cast keeps the chain a Pict, so that Indexed, Direct or Boxes can follow.
    Pict& With(std::initializer_list<int> words) { return static_cast<Pict&>(U16(words)); }
};

constexpr COLORREF kOne = RGB(0, 0, 1), kTwo = RGB(0, 0, 2);

TEST(Pict, WritesItsOpcodesExactly) {
    const auto start = [] {
        FileBuilder file;
        file.BigEndian().PadTo(514).U16({0, 0, 1, 3, 0x11, 0x2FF, 0xC00}).U32({-1, 0, 0, 3 << 16, 1 << 16, 0});
        return file.U16({0x1E, 1, 10, 0, 0, 1, 3});
    };
    FileBuilder direct = start(), indexed = start();
    direct.U16({0x9A, 0, 255, 0x800C, 0, 0, 1, 3, 0, 4, 0, 0, 72, 0, 72, 0, 16, 32, 3, 8}).U32({0, 0, 0});
    // Red, green and blue planes of one row: 0xFE repeats 255 three times, 2 announces three
    // literals, 0xFE repeats 0 three times. That makes 8 bytes after the count, and a zero evens
    // out the total of 9.
    direct.U16({0, 0, 1, 3, 0, 0, 1, 3, 0}).U8({8, 0xFE, 255, 2, 0, 255, 255, 0xFE, 0, 0}).U16({0xFF});
    indexed.U16({0x98, 0x8008, 0, 0, 1, 3, 0, 0, 0, 0, 72, 0, 72, 0, 0, 1, 1, 8}).U32({0, 0, 0, 0});
    indexed.U16({0x8000, 1, 0, 0, 0, 0, 1, -1, -1, -1, 0, 0, 1, 3, 0, 0, 1, 3, 0})
        .U8({4, 0, 0x80, 0xFA, 0, 0})
        .U16({0xFF});

    Bitmap colours = FromImage({3, 1, {RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 255, 0)}});
    Bitmap bilevel = FromImage({3, 1, {RGB(255, 255, 255), 0, 0}}, {1});
    ASSERT_EQ(MV_SavePCTBitmap("out", &colours, 24), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), direct);
    EXPECT_EQ(Saved(bilevel, FmtPict), indexed);
}

// Around the widths at which the byte count appears and grows.
TEST(Pict, CrossesWithImageMagickAtEveryKindOfWidth) {
    enum { kItMisreads, kItReads };  // it does not go by the row bytes
    const std::array<int, 3> cases[] = {
        {1, 1, kItReads},     {8, 7, kItReads},   {8, 200, kItReads},    {8, 250, kItMisreads}, {8, 251, kItReads},
        {24, 1, kItMisreads}, {24, 62, kItReads}, {24, 63, kItMisreads}, {24, 67, kItReads},    {24, 1400, kItReads}};
    for (const auto [bits, width, itReads] : cases) {
        SCOPED_TRACE(testing::Message() << width << " pixels of " << bits << " bits");
        Bitmap picture = MakePicture(width, 3, {bits});
        const Image image = ImageOf(picture);
        const std::string type = bits == 24 ? "TrueColor" : "Palette";
        EXPECT_EQ(Shown(WrittenByPeer({bits, "convert in.ppm -type " + type + " pict:-"}, image)), image);
        WriteFileBytes("ours", Saved(picture, FmtPict));
        EXPECT_EQ(Shown(ReadFileBytes("ours")), image);
        if (!itReads) continue;
        MustRun("convert pict:ours -depth 8 ppm:shown");
        EXPECT_EQ(ParsePnm(ReadFileBytes("shown")), image);
    }
}

TEST(Pict, TheRowBytesDecideTheSizeOfACountAndLimitTheWidth) {
    // Above 250 row bytes the count takes two bytes. Row bytes are 4 a pixel at 24 bits, so 62
    // pixels give 248 and 63 give 252. The 186 black samples of 62 pixels pack into runs of 128
    // and 58, hence the count 4.
    for (const auto& [bits, width, count] :
         {std::tuple{8, 250, File{4}}, {8, 251, {0, 4}}, {24, 62, {4}}, {24, 63, {0, 4}}}) {
        Bitmap black = FromImage({width, 1, std::vector<COLORREF>(width)}, {bits});
        const File file = Saved(black, FmtPict);
        const auto rows = file.begin() + (bits == 8 ? 2688 : 636);
        EXPECT_EQ(File(rows, rows + std::ssize(count)), count) << width;
    }
    // 8191 pixels need 32764 row bytes, which fit beside the flag 0x8000; 8192 would need 32768,
    // the flag itself.
    Bitmap widest = MakePicture(8191, 1), tooWide = MakePicture(8192, 1);
    EXPECT_EQ(Shown(Saved(widest, FmtPict)), ImageOf(widest));
    EXPECT_EQ(MV_SavePCTBitmap("out", &tooWide, 24), ErrBadImageSize);
}

TEST(Pict, StacksBandsInTheFirstOnesColoursAndPassesOverDrawing) {
    Pict file(2, 3);
    // The data of the skipped opcodes contains 0x98, so a wrongly measured length would land on
    // what looks like a pixel map.
    file.With({0xA1, 100, 1, 0x9800, 0x2B, 0, 0x0298, 0x9800, 0x01, 4, 0x98, 0xD0, 0, 2, 0x98, 0x31, 1, 2, 3, 4});
    // 0x80 counts as a run of 129 and is cut at the row's end. The second row gives only 2 of its
    // 8 bytes, which is enough for the width.
    file.Indexed(8, 0, 2, 2).U8({2, 0x80, 1, 3, 1, 2, 1, 0});
    file.With({0xA0, 0x98}).Indexed(8, 2, 3, 2, 99).U8({2, 0xF9, 2});
    EXPECT_EQ(Shown(file), (Image{2, 3, {kOne, kOne, kTwo, kOne, kTwo, kTwo}}));
}

TEST(Pict, ReadsShortRowsPackedOrPlainAndFindsALostCount) {
    const Image expected = {2, 2, {kOne, kTwo, kTwo, kTwo}};
    // Below 8 row bytes rows are plain, yet the next case packs them all the same. In the third,
    // the stray 0x77 and 0 must be passed over to reach the second count, 0 and 2.
    EXPECT_EQ(Shown(Pict(2, 2).Indexed(2, 0, 2, 2).U8({1, 2, 2, 2, 0, 0xFF})), expected);
    EXPECT_EQ(Shown(Pict(2, 2).Indexed(2, 0, 2, 2).U8({3, 1, 1, 2, 2, 0xFF, 2})), expected);
    EXPECT_EQ(Shown(Pict(2, 2).Indexed(252, 0, 2, 2).U8({0, 3, 1, 1, 2, 0x77, 0, 0, 2, 0xFF, 2})), expected);
    EXPECT_EQ(Shown(Pict(1, 1).Direct(1, 4, 3, 8).U8({0, 1, 2, 3})), (Image{1, 1, {RGB(1, 2, 3)}}));
}

TEST(Pict, ItsOwnLoaderDeliversRowsAsTheyAreStored) {
    WriteFileBytes("picture", Pict(2, 1).Direct(2, 4, 4, 8).U8({9, 7, 1, 2, 3, 4, 5, 6, 7, 8}));
    Bitmap record;
    MV_InitBitmap(&record, 10, 10, 8);
    RowCollector rows;
    ASSERT_EQ(MV_LoadPCTFile("picture", &record, RowCollector::Collect, 8, &rows), StatusOk);
    // The planes are stored as 1 2, 3 4, 5 6 and 7 8; each delivered pixel takes one byte from
    // each plane, last plane first.
    EXPECT_EQ(rows.bytes, (File{7, 5, 3, 1, 8, 6, 4, 2}));
}

TEST(Pict, RefusesWhatItCannotShow) {
    // The band fills one of two rows, so the loader has to go on, and what follows decides the
    // status. The two words are the count 2, a run of eight ones and a pad byte.
    const auto firstBand = [] { return Pict(2, 2).Indexed(8, 0, 1, 2).With({0x02F9, 0x0100}); };
    const std::pair<File, int> cases[] = {{Pict(2, 1).With({0x9B}).Direct(2, 4, 3, 8).U8({2, 0xFB, 0}), ErrBadFormat},
                                          {Pict(2, 1).Direct(2, 3, 3, 5).U8({3, 0xFF, 0, 0}), ErrBadFormat},
                                          {Pict(2, 1).Direct(2, 2, 3, 8).U8({2, 0xFB, 0, 0, 0, 0}), ErrBadFormat},
                                          {Pict(2, 1).Indexed(8, 0, 2, 4).U8({2, 0xF9, 1}), ErrBadFormat},
                                          {Pict(2, 1).Indexed(8, 0, 1, 2).U8({2, 0, 1, 0, 1}), ErrRead},
                                          {firstBand().Direct(2, 4, 3, 8).U8({2, 0xFB, 0}), ErrBadFormat},
                                          {firstBand().With({0xFF}), ErrRead},
                                          {firstBand().With({0x8200}), ErrNotSupported},
                                          {Pict(-2, 1).Indexed(8, 0, 1, 2).U8({2, 0xF9, 1}), ErrBadImageSize}};
    for (const auto& [file, status] : cases) EXPECT_EQ(LoadStatus(file), status);
}

}  // namespace
}  // namespace mivo::test
