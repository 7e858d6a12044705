/*
 * Saves pictures through the library's TIFF calls and checks the results in several ways: against
 * bytes laid out by hand, entry by entry in the parsed directory, and as pixels read back by the
 * library and by libtiff. The later tests append to an existing file and look at what became of
 * its old bytes. File names are relative to the current folder, and the tests that expect a
 * refusal or a newly created file count on their file not being there at the start.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "support/tools.h"
#include "tiff_files.h"

namespace mivo::test {
namespace {

Bitmap Blank(int width, int height, int bits) {
    Bitmap bitmap;
    // A failure is only recorded and the bitmap is returned anyway, since ASSERT_EQ cannot stand
    // in a function that returns a value.
    EXPECT_EQ(MV_CreateBitmap(&bitmap, AllocTypeDefault, width, height, bits, OrderBgr, nullptr, ViewTopDown),
              StatusOk);
    return bitmap;
}

// The pixels of a page that is the whole file.
File OnlyStrip(const File& file) {
    const TiffDirectory directory(file);
    // With a single strip the entry holds the offset itself. With two it leads to a table of
    // offsets, as in LaysOutAPage, where 192 is the place of 208 and 210, so this works for files
    // of one strip only. Without byte counts the strip is taken to run to the end of the file.
    const auto start = file.begin() + directory.entries.at(kOffsets).value;
    return {start,
            directory.entries.contains(kByteCounts) ? start + directory.entries.at(kByteCounts).value : file.end()};
}

TEST(TiffWriter, LaysOutAPage) {
    Bitmap picture = FromImage({1, 2, {RGB(255, 0, 0), RGB(0, 0, 255)}}, {16, OrderRgb});
    picture.XResolution = 300;
    picture.YResolution = 200;
    FileBuilder expected;
    expected.Text("II").U16({42}).U32({8}).U16({13});
    // Each row is tag, type, count and value, 12 bytes in the file. The directory starts at 8 and
    // takes 2 + 13 * 12 + 4 bytes, so what does not fit into an entry begins at 170: two
    // resolutions of 8 bytes each, the three bit depths at 186, the strip offsets at 192, the byte
    // counts at 200 and the pixels at 208.
    const int entries[][4] = {{kWidth, 3, 1, 1},        {kHeight, 3, 1, 2},        {kBits, 3, 3, 186},
                              {kCompression, 3, 1, 1},  {kPhotometric, 3, 1, 2},   {kOffsets, 4, 2, 192},
                              {kOrientation, 3, 1, 1},  {kSamples, 3, 1, 3},       {kRowsPerStrip, 3, 1, 1},
                              {kByteCounts, 4, 2, 200}, {kXResolution, 5, 1, 170}, {kYResolution, 5, 1, 178},
                              {kPlanar, 3, 1, 1}};
    for (const auto& entry : entries) expected.U16({entry[0], entry[1]}).U32({entry[2], entry[3]});
    // The leading 0 says that no further directory follows. The rest must keep the order of the
    // offsets above.
    expected.U32({0, 300, 1, 200, 1}).U16({5, 5, 5}).U32({208, 210, 2, 2}).U16({0x7C00, 0x001F});
    EXPECT_EQ(Saved(picture, FmtTiff), expected);
}

TEST(TiffWriter, ChoosesItsEntries) {
    constexpr int kAbsent = -1;
    constexpr int kUsual = TiffOptNoSubfileType;
    struct Case {
        int kind;
        int bits;
        int flags;
        std::map<int, int> values;
    };
    // A row of 1000 pixels takes 1000 bytes at 8 bits and 125 at 1 bit, so strips of 8 and 65 rows
    // hold 8000 and 8125 bytes. Where 100 rows are expected, the whole picture is one strip.
    const Case cases[] = {
        {TiffKindNone, 8, kUsual, {{kCompression, 1}, {kPhotometric, 3}, {kRowsPerStrip, 8}, {kSubfileType, kAbsent}}},
        {TiffKindNone, 1, 0, {{kSubfileType, 1}, {kPhotometric, 1}, {kRowsPerStrip, 65}, {kColorMap, kAbsent}}},
        {TiffKindLzw, 24, kUsual, {{kCompression, 5}, {kRowsPerStrip, 100}, {kByteCounts, kAbsent}}},
        {TiffKindCcittMh, 1, TiffOptFillOrderLsb, {{kCompression, 2}, {kRowsPerStrip, 1}, {kFillOrder, kAbsent}}},
        {TiffKindFaxG3, 1, kUsual, {{kCompression, 3}, {kT4Options, 0}, {kFillOrder, 1}, {kPhotometric, 0}}},
        {TiffKindFaxG3_2D, 1, TiffOptFillOrderLsb, {{kCompression, 3}, {kT4Options, 1}, {kFillOrder, 2}}},
        {TiffKindFaxG4, 1, TiffOptFillOrderLsb, {{kCompression, 4}, {kT6Options, 0}, {kRowsPerStrip, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Nothing takes the option as an argument: it acts by being alive while the library is
        // called, so it must be declared before the save.
        const PageOption option(1, c.flags);
        Bitmap picture = MakePicture(1000, 100, {c.bits});
        ASSERT_EQ(MV_SaveTIFBitmap("picture", &picture, c.bits, c.kind), StatusOk);
        TiffDirectory directory(ReadFileBytes("picture"));
        for (const auto& [tag, value] : c.values) {
            // A missing tag reads as -1, which lets one table state both the values and the
            // absences.
            EXPECT_EQ(directory.entries.contains(tag) ? int(directory.entries[tag].value) : kAbsent, value) << tag;
        }
        EXPECT_EQ(ShownByLibtiff("picture"), ImageOf(picture));
    }
}

TEST(TiffWriter, RefusesBadArguments) {
    Bitmap picture = MakePicture(8, 8, {8});
    EXPECT_EQ(MV_SaveTIFBitmap("picture", &picture, 8, 6), ErrBadParameter);
    EXPECT_EQ(MV_SaveMultiTIFBitmap("picture", &picture, 8, -1), ErrBadParameter);
    EXPECT_EQ(MV_SaveTIFBitmap("picture", &picture, 32, TiffKindNone), ErrBitsPerPixel);
    EXPECT_EQ(MV_SaveTIFBitmap("picture", &picture, 8, TiffKindFaxG4), ErrBitsPerPixel);
    EXPECT_EQ(MV_SaveTIFBitmap("picture", nullptr, 8, TiffKindNone), ErrNoBitmap);
    // A refusal must come before the file is created.
    EXPECT_FALSE(FileExists("picture"));
}

TEST(TiffWriter, WritesSidesBeyondSixteenBits) {
    // 70001 does not fit into 16 bits: cut down to them it would become 4465. The other side is 2
    // and the depth 1 bit, which keeps the pictures small.
    for (const auto& [width, height] : {std::pair(70001, 2), {2, 70001}}) {
        Bitmap picture = MakePicture(width, height, {1});
        const Image image = ImageOf(picture);
        for (const int format : {FmtTiff, FmtTiffLzw, FmtTiffCcittMh, FmtTiffFaxG4}) {
            const File file = Saved(picture, format);
            EXPECT_EQ(Shown(file), image) << format;
            WriteFileBytes("picture", file);
            EXPECT_EQ(ShownByLibtiff("picture"), image) << format;
        }
    }
}

// Both follow TIFF 6.0, and start afresh when the table is full and when the compression worsens.
TEST(TiffWriter, CodesLzwAsLibtiffDoes) {
    std::vector<Bitmap> pictures;
    pictures.push_back(MakePicture(600, 400));
    pictures.push_back(Blank(1000, 900, 8));  // strings of more than a thousand bytes
    pictures.push_back(Blank(500, 400, 8));   // a few dots, so that the ratio falls long before the table is full
    // The first coordinate is the row: 100 to 399 stays within the 400 rows, and a remainder of
    // 499 within the 500 columns. The first 100 rows stay blank and compress well before the dots
    // begin.
    for (int i = 0; i < 600; ++i) MV_PutPixelColor(&pictures.back(), 100 + i / 2, i * i % 499, RGB(255, i % 256, 0));
    pictures.push_back(Blank(254, 1, 8));  // the end code is the first of 10 bits
    // 254 different bytes make 253 pairs of neighbours, which fill the table from 258 to 510. The
    // last code counts as entry 511, and with that the codes grow from 9 to 10 bits just before
    // the end code.
    File ramp(254);
    std::iota(ramp.begin(), ramp.end(), 0);
    MV_PutBitmapRow(&pictures.back(), ramp.data(), 0, ramp.size());

    for (Bitmap& picture : pictures) {
        SCOPED_TRACE(picture.Width);
        const File ours = Saved(picture, FmtTiffLzw);
        WriteFileBytes("plain.tif", Saved(picture, FmtTiff));
        // 1000 rows per strip is more than the tallest picture has, so tiffcp writes the single
        // strip that OnlyStrip needs.
        MustRun("tiffcp -L -c lzw -r 1000 plain.tif theirs.tif");
        EXPECT_TRUE(OnlyStrip(ours) == OnlyStrip(ReadFileBytes("theirs.tif")));
        EXPECT_EQ(Shown(ours), ImageOf(picture));
    }
}

TEST(TiffWriter, AppendsInTheByteOrderOfTheFile) {
    const std::pair<int, int> pages[] = {{24, TiffKindLzw}, {1, TiffKindFaxG4},   {8, TiffKindNone},
                                         {4, TiffKindLzw},  {1, TiffKindCcittMh}, {24, TiffKindNone}};
    for (const std::string order : {"-L", "-B"}) {
        MustRun("pgmramp -lr 9 9 | pamtotiff > first.tif && tiffcp " + order + " first.tif book.tif");
        std::vector<Image> images = {Shown(ReadFileBytes("book.tif"))};
        for (const auto& [bits, kind] : pages) {
            // The list starts with one image, so the widths run from 31 to 36 and no two pages can
            // be mistaken for each other.
            Bitmap picture = MakePicture(30 + static_cast<int>(images.size()), 20, {bits});
            ASSERT_EQ(MV_SaveMultiTIFBitmap("book.tif", &picture, bits, kind), StatusOk);
            images.push_back(ImageOf(picture));
        }
        // Pages are checked only after the last append, so damage that a later page does to an
        // earlier one shows too. Page numbers start at 1, the list at 0.
        for (int page = 1; page <= std::ssize(images); ++page) {
            const PageOption option(page);
            EXPECT_EQ(Shown(ReadFileBytes("book.tif")), images[page - 1]) << order << " page " << page;
            EXPECT_EQ(ShownByLibtiff("book.tif", page), images[page - 1]) << order << " page " << page;
        }
    }
}

TEST(TiffWriter, APageNumberCreatesTheFileAndThenAppends) {
    const PageOption option(2);
    Bitmap picture = MakePicture(5, 3, {8});
    ASSERT_EQ(MV_SaveTIFBitmap("book.tif", &picture, 8, TiffKindNone), StatusOk);
    const size_t firstSize = ReadFileBytes("book.tif").size();
    ASSERT_EQ(MV_SaveTIFBitmap("book.tif", &picture, 8, TiffKindNone), StatusOk);
    // The second directory must start exactly where the old file ended.
    EXPECT_EQ(TiffDirectory(ReadFileBytes("book.tif"), 2).offset, firstSize);
}

TEST(TiffWriter, LeavesAFileAloneThatItCannotAppendTo) {
    Bitmap picture = MakePicture(20, 20, {8});
    File looping = HandMadeTiff({}, {1, 2});
    File dangling = looping;
    // The last four bytes of the hand-made file link to the next directory. Here the link leads
    // back to its own directory, so a search for the last page would never end.
    SetNumberAt(looping, looping.size() - 4, TiffDirectory(looping).offset);
    SetNumberAt(dangling, dangling.size() - 4, 5000);
    // Half of the link is missing.
    const File cut(looping.begin(), looping.end() - 2);
    for (const File& file : {Saved(picture, FmtBmp), looping, dangling, cut}) {
        WriteFileBytes("book.tif", file);
        EXPECT_EQ(MV_SaveMultiTIFBitmap("book.tif", &picture, 8, TiffKindLzw), ErrBadFormat);
        EXPECT_EQ(ReadFileBytes("book.tif"), file);
    }
}

TEST(TiffWriter, AFailedAppendLeavesTheEarlierPages) {
    // A result of 1 lets the save go on; the 7 at row 100 of 200 stops it and must come back
    // unchanged from MV_SaveFile.
    const SaveRowSourceCallback stopHalfway = [](BitmapRecord*, unsigned char*, int row, int, void*)
                                                  MV_CDECL { return row == 100 ? 7 : 1; };
    Bitmap picture = MakePicture(200, 200);
    const File before = Saved(picture, FmtTiff);
    WriteFileBytes("book.tif", before);
    EXPECT_EQ(MV_SaveFile("book.tif", &picture, FmtTiff, 24, 0, SaveFlagAppend, stopHalfway, nullptr), 7);
    const File after = ReadFileBytes("book.tif");
    // The file may have grown, but its old part must be untouched. That part includes the link of
    // the last directory, so the unfinished page is not reachable either.
    EXPECT_TRUE(std::ranges::equal(before, std::span(after).first(before.size())));
}

}  // namespace
}  // namespace mivo::test
