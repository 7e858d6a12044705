/*
 * Covers single PCX images and the DCX files that hold several of them behind a directory of
 * offsets. The PCX tests pin the written bytes, decode hand-made headers and runs, and check
 * refusals. The DCX tests grow one file, \"book\", by appending, then read its pages back by
 * number. The later ones make the append fail through disk faults, lack of room or a row source
 * that stops, and check that the earlier page survives.
 */
#include <gtest/gtest.h>

#include "support/faulty_disk.h"
#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// The first word of a DCX file; 32-bit page offsets follow it, up to a zero.
constexpr int kMagic = 987654321;

// Entry i of the header's palette is red i + 1.
FileBuilder Header(int width, int height, int bits, int planes, int stride, int version = 5, int encoding = 1) {
    FileBuilder file;
    // The window is stored as first and last column and row, both inclusive, hence the - 1.
    file.U8({10, version, encoding, bits}).U16({0, 0, width - 1, height - 1, 200, 100});
    for (int i = 0; i < 16; ++i) file.U8({i + 1, 0, 0});
    return file.U8({0, planes}).U16({stride}).PadTo(128);
}

int Append(Bitmap& page) {
    return MV_SaveFile("book", &page, FmtPcx, 0, 0, SaveFlagKeepPalette | SaveFlagAppend, nullptr, nullptr);
}

Image Page(const File& file, int number) {
    // The option has to outlive the load, since it is what selects the page.
    const PageOption option(number);
    return Shown(file);
}

TEST(Pcx, WritesHeaderAndRunsExactly) {
    // 103 bytes of 1-bit pixels make 824 columns, so the last column is 823 and the stride is
    // rounded up to an even 104.
    Bitmap picture = RowPicture(1, FileBuilder().PadTo(100, 7).U8({0xC5, 3, 4}));
    picture.XResolution = 300;
    ASSERT_EQ(MV_SavePCXBitmap("out", &picture, 1), StatusOk);
    FileBuilder expected;
    expected.U8({10, 5, 1, 1}).U16({0, 0, 823, 0, 300, 150}).U8({0, 0, 0, 255, 255, 255}).PadTo(65).U8({1});
    // A count byte is 0xC0 plus up to 63, so the 100 sevens become 63 + 37 (0xFF, 0xE5). 0xC5
    // itself looks like a count and needs a run of one; 3 and 4 stand bare, and the last 0 is the
    // stride's padding.
    EXPECT_EQ(ReadFileBytes("out"), expected.U16({104, 1}).PadTo(128).U8({0xFF, 7, 0xE5, 7, 0xC1, 0xC5, 3, 4, 0}));

    Bitmap loaded;
    ASSERT_EQ(MV_LoadPCXBitmap("out", &loaded), StatusOk);
    EXPECT_EQ(std::pair(loaded.XResolution, loaded.YResolution), std::pair(300, 150));

    Bitmap whiteFirst = MakePicture(16, 1, {1}, 2);
    // Byte 16 is the red of palette entry 0: black is written first even when the picture has
    // white first.
    EXPECT_EQ(Saved(whiteFirst, FmtPcx)[16], 0);
}

TEST(Pcx, ReadsEveryLayout) {
    FileBuilder equalEntries = Header(2, 1, 1, 1, 2).U8({0x40});
    // The palette starts at byte 16, so byte 19 is the red of entry 1. Setting it to 1 makes both
    // entries the same, and the two pixels are then shown as black and white.
    equalEntries[19] = 1;
    const std::pair<File, Image> cases[] = {
        {equalEntries, {2, 1, {0, 0xFFFFFF}}},
        {Header(2, 1, 2, 1, 2).U8({0x70, 0}), {2, 1, {2, 4}}},
        {Header(2, 1, 1, 2, 1).U8({0x80, 0x40}), {2, 1, {2, 3}}},
        {Header(2, 1, 1, 3, 1).U8({0x80, 0, 0x40}), {2, 1, {2, 5}}},
        {Header(2, 1, 1, 3, 1, 4).U8({0x80, 0, 0x40}), {2, 1, {RGB(0, 0, 255), RGB(255, 0, 0)}}},
        // Runs that cross planes and rows, an empty one, and no padding after the last pixel.
        {Header(1, 2, 8, 3, 2).U8({0xC3, 1, 0xC0, 9, 0xC5, 2, 0xC3, 3}), {1, 2, {RGB(1, 1, 2), RGB(2, 3, 3)}}},
        {Header(2, 1, 8, 1, 2).U8({1, 2}), {2, 1, {0x010101, 0x020202}}},
        {Header(2, 1, 8, 1, 2).U8({1, 2}).PadTo(1000, 11), {2, 1, {0x010101, 0x020202}}},
        {Header(2, 1, 8, 1, 2, 5, 0).U8({0xC2, 2}), {2, 1, {0xC2C2C2, 0x020202}}},
        {Header(3, 1, 8, 1, 4, 5, 0).U8({0xC4, 2}), {3, 1, {0x020202, 0x020202, 0x020202}}}};
    // In the case of crossing runs, a row is three planes of 2 bytes. The codes expand to 1 1 1 2
    // 2 2 | 2 2 3 3 3, and the first byte of each pair is the pixel: (1, 1, 2) and (2, 3, 3). The
    // last case claims to be uncompressed but has 2 of the 4 bytes that its row needs, and is read
    // as runs.
    for (const auto& [file, image] : cases) EXPECT_EQ(Shown(file), image);
}

TEST(Pcx, RefusesWhatItCannotShow) {
    EXPECT_EQ(LoadStatus(Header(9, 1, 8, 1, 8).PadTo(200)), ErrBadFormat);
    EXPECT_EQ(LoadStatus(Header(2, 1, 4, 2, 2).PadTo(200)), ErrBadFormat);
    EXPECT_EQ(LoadStatus(Header(2, 1, 8, 2, 2).PadTo(200)), ErrBadFormat);
    EXPECT_EQ(LoadStatus(Header(2, 1, 8, 1, 2, 6).PadTo(200)), ErrBadFormat);
    // The first row ends at byte 130, where the 12 that marks a palette of 768 bytes begins. The
    // second row must not be taken from there.
    EXPECT_EQ(LoadStatus(Header(2, 2, 8, 1, 2).U8({1, 2, 12}).PadTo(130 + 769)), ErrRead) << "a palette is no pixels";

    // The last column or row before the first: the size is reported as it is, and cannot be loaded.
    for (const auto& [width, height] : {std::pair{-2, 1}, {1, 0}}) {
        FileBuilder file = Header(1, 1, 8, 1, 2);
        // The last column and row are 0 in this header, so a first column of 3 gives a width of 0
        // - 3 + 1 = -2, and a first row of 1 gives a height of 0.
        file[4] = static_cast<uint8_t>(1 - width);  // the first column and row, after the last
        file[6] = static_cast<uint8_t>(1 - height);
        WriteFileBytes("in", file.PadTo(200));
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfo("in", &info), StatusOk);
        EXPECT_EQ(std::pair(info.Width, info.Height), std::pair(width, height));
        Bitmap bitmap;
        EXPECT_EQ(MV_LoadBitmap("in", &bitmap, 0, OrderRgb), ErrBadImageSize);
        RowCollector rows;
        EXPECT_EQ(MV_LoadPCXFile("in", &bitmap, RowCollector::Collect, 8, &rows), ErrBadImageSize);
    }
}

TEST(Dcx, APlainFileBecomesTheFirstPage) {
    Bitmap pages[] = {MakePicture(9, 5, {8}, 1), MakePicture(7, 6, {8}, 2), MakePicture(5, 7, {24}, 3)};
    const File first = Saved(pages[0], FmtPcx);
    WriteFileBytes("book", first);
    {
        const PageOption second(2);
        ASSERT_EQ(MV_SavePCXBitmap("book", &pages[1], 8), StatusOk);
    }
    FileBuilder expected;
    // 4100 is the magic word and 1024 directory entries of 4 bytes. The plain file moves behind
    // them unchanged, and the new page follows it directly.
    expected.U32({kMagic, 4100, 4100 + static_cast<int>(first.size())}).PadTo(4100);
    EXPECT_EQ(ReadFileBytes("book"), expected.Append(first).Append(Saved(pages[1], FmtPcx)));

    ASSERT_EQ(Append(pages[2]), StatusOk);
    // A number below the first page or beyond the last reaches the nearest one. Pages in the info
    // is the page reached, not how many the file has.
    for (const auto& [asked, reached] : {std::pair{0, 1}, {2, 2}, {3, 3}, {5, 3}}) {
        EXPECT_EQ(Page(ReadFileBytes("book"), asked), ImageOf(pages[reached - 1]));
        const PageOption option(asked);
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfo("book", &info), StatusOk);
        EXPECT_EQ(info.Pages, reached);
    }
    // convert counts pages from 0, so [2] is the third.
    const std::string third = MustRun("convert 'dcx:book[2]' ppm:-");
    EXPECT_EQ(ParsePnm({third.begin(), third.end()}), ImageOf(pages[2]));
}

TEST(Dcx, AppendingToNothingOrToAnotherFormatStartsAfresh) {
    Bitmap page = MakePicture(9, 5, {4});
    const File expected = FileBuilder().U32({kMagic, 4100}).PadTo(4100).Append(Saved(page, FmtPcx));
    ASSERT_EQ(Append(page), StatusOk);
    EXPECT_EQ(ReadFileBytes("book"), expected);
    WriteFileBytes("book", Saved(page, FmtBmp));
    ASSERT_EQ(Append(page), StatusOk);
    EXPECT_EQ(ReadFileBytes("book"), expected);
}

TEST(Dcx, AFullDirectoryIsRefused) {
    Bitmap page = MakePicture(9, 5, {4});
    FileBuilder file = FileBuilder().U32({kMagic});
    // With 1022 entries in use one more fits, because the last of the 1024 stays zero to end the
    // list. All of them can point at the same image.
    for (int i = 0; i < 1022; ++i) file.U32({4100});
    WriteFileBytes("book", file.PadTo(4100).Append(Saved(page, FmtPcx)));
    ASSERT_EQ(Append(page), StatusOk);
    const File full = ReadFileBytes("book");
    EXPECT_EQ(Page(full, 1023), ImageOf(page));
    EXPECT_EQ(Append(page), ErrWrite);
    EXPECT_EQ(ReadFileBytes("book"), full);
}

TEST(Dcx, AFailedAppendLeavesTheEarlierPageReadable) {
    Bitmap old = MakePicture(90, 70, {8}, 1);
    Bitmap added = MakePicture(211, 170, {24}, 2);
    const File plain = Saved(old, FmtPcx);
    // The three starting points are a plain file, a directory of 12 bytes with no room for a
    // second page, and a directory of full size.
    for (const File& before : {plain, File(FileBuilder().U32({kMagic, 12, 0}).Append(plain)),
                               File(FileBuilder().U32({kMagic, 4100}).PadTo(4100).Append(plain))}) {
        // Each round fails a later call, until a round passes without reaching its fault. The
        // append may fail only when the fault fired, and if it reports success the new page must
        // be there.
        for (int n = 1, fired = true; fired; ++n) {
            const FaultyDisk disk(before, n);
            const int status = Append(added);
            fired = disk.Fired();
            ASSERT_EQ(Page(disk.file, 1), ImageOf(old)) << "call " << n;
            ASSERT_TRUE(status == StatusOk ? Page(disk.file, 2) == ImageOf(added) : fired) << "call " << n;
        }
    }
}

TEST(Dcx, AFullDiskDamagesNoPageAndAddsNone) {
    Bitmap old = MakePicture(90, 70, {8}, 1);
    Bitmap added = MakePicture(50, 40, {24}, 2);
    const File plain = Saved(old, FmtPcx);
    const int size = static_cast<int>(plain.size());
    // The first is a disk that lets a file grow without finding room for what is skipped.
    for (const auto& [from, to] :
         {std::pair{size + 9, size + 10}, {size, INT_MAX}, {size + 9, INT_MAX}, {size + 4109, INT_MAX}}) {
        // The call number is out of reach, so the range without space is what makes the append
        // fail.
        FaultyDisk disk(plain, INT_MAX);
        disk.noSpace = {from, to};
        EXPECT_EQ(Append(added), ErrWrite);
        // Page 9 reaches the last page there is; finding the old image shows that no new one was
        // added.
        EXPECT_EQ(Page(disk.file, 9), ImageOf(old)) << from - size;
    }
}

TEST(Dcx, RowsThatStopComingLeaveTheFileAsItWas) {
    Bitmap page = MakePicture(600, 400, {8});
    const auto stopLate = [](BitmapRecord* picture, unsigned char* pixels, int row, int, void*) {
        for (int x = 0; x < picture->Width; ++x) pixels[x] = static_cast<uint8_t>(x);
        // The source gives up at row 200 of 400, when half of the page has been handed over. Its
        // own status, 7, must come back from the save.
        return row == picture->Height / 2 ? 7 : int{StatusOk};
    };
    const File plain = Saved(page, FmtPcx);
    for (const File& before : {plain, File(FileBuilder().U32({kMagic, 4100}).PadTo(4100).Append(plain))}) {
        WriteFileBytes("book", before);
        EXPECT_EQ(MV_SaveFile("book", &page, FmtPcx, 0, 0, SaveFlagAppend, stopLate, nullptr), 7);
        EXPECT_TRUE(ReadFileBytes("book") == before);
    }
}

}  // namespace
}  // namespace mivo::test
