/*
 * Checks multi-page WFX fax files byte by byte and by decoding them, then the scaling of pictures
 * to fax pages. The file tests share one file, "fax": pages are saved to it through a row source,
 * or headers built by hand are written to it, and it is then read back raw or by page number. The
 * order of steps matters, because appends build on what the previous step left there. The
 * normalising tests work on bitmaps in memory alone.
 */
#include <gtest/gtest.h>

#include <array>

#include "drawings.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Initialised by position as well as by name, so the order of the fields must not change.
struct Fields {
    // Offset of the page's header in the whole file. The offsets stored in the header are
    // absolute, so a second page needs it: after a header of 128 bytes and 4 of data it is 132.
    int start = 0;
    int width = 16;
    int height = 1;
    int dataSize = 1;
    int pages = 1;
    int previewRowSize = 0;
    int previewRows = 0;
    int trailerSize = 0;
    int version = 100;
};

FileBuilder Group4Header(const Fields& page) {
    FileBuilder file;
    file.U8({11, '#', page.version}).U16({page.width, page.height}).U8({1}).PadTo(89);
    // The third offset is the end of the data, which is where a preview begins, not the next page.
    file.U32({page.start + 128, 0, page.start + 128 + page.dataSize}).U16({page.pages, 0}).U32({page.trailerSize, 0});
    return file.U8({page.previewRowSize, page.previewRows, 1}).U32({page.dataSize}).PadTo(128);
}

// Through a row source, so that the page stays as it is.
int SaveAsItIs(Bitmap page, unsigned flags = 0, int format = FmtWfxG4, int stopAt = -1) {
    RowSource source = {page, stopAt};
    return MV_SaveFile("fax", &page, format, 1, 0, SaveFlagKeepPalette | flags, RowSource::Supply, &source);
}

Image PageNumber(int number, int pagesReached) {
    const PageOption option(number);
    FileInfoRecord info{};
    EXPECT_EQ(MV_FileInfo("fax", &info), StatusOk);
    // Pages is the number of the page reached, not a total: asking for page 0 of a two-page file
    // gives 1.
    EXPECT_EQ(std::tuple(info.Pages, info.XResolution, info.YResolution), std::tuple(pagesReached, 204, 196));
    return Shown(ReadFileBytes("fax"));
}

TEST(Wfx, WritesAndAppendsExactPages) {
    // The width is cut to a multiple of 16, so 31 is stored as 16, the default in Fields.
    ASSERT_EQ(SaveAsItIs(BlankPage(31, 1)), StatusOk);
    ASSERT_EQ(SaveAsItIs(BlankPage(272, 17), SaveFlagAppend), StatusOk);
    FileBuilder expected = Group4Header({.dataSize = 4, .pages = 2}).U8({0x01, 0x00, 0x08, 0x80});
    expected.Append(Group4Header({132, 272, 17, 6, 2, 2, 1})).U8({0xFF, 0xFF, 0x01, 0x00, 0x08, 0x80, 0xFF, 0xFF});
    EXPECT_EQ(ReadFileBytes("fax"), expected);
}

TEST(Wfx, WalksToTheWantedPageOrTheLast) {
    // The second page starts at 140: 128 of header, 1 of data, 2 * 3 of preview and 5 of trailer.
    FileBuilder file = Group4Header({.previewRowSize = 2, .previewRows = 3, .trailerSize = 5}).U8({0x01}).PadTo(140);
    WriteFileBytes("fax", file.Append(Group4Header({.start = 140, .version = 200})).U8({0x0A}).PadTo(500));
    EXPECT_EQ(DrawingOf(PageNumber(0, 1)), "................/");
    EXPECT_EQ(DrawingOf(PageNumber(3, 2)), "...............#/");
}

TEST(Wfx, ThePreviewDithersCellsWithALowThreshold) {
    // Black pixels per cell: 15 stay white but carry 6 on, which tip 10 over; the debt then whitens 100 but not 256.
    const int counts[] = {15, 10, 100, 16, 0, 256};
    std::string rows;
    for (int y = 0; y < 32; ++y, rows += std::string(160, '.') + '/') {
        // Fills each cell of 16 by 16 in reading order: a count of 100 gives six full lines and 4
        // pixels of the seventh.
        for (int x = 0; x < 96; ++x) rows += y % 16 * 16 + x % 16 < counts[x / 16] ? '#' : '.';
    }
    for (const int bits : {1, 24}) {  // the second is dithered to the palette black, white
        Bitmap page = Drawn(rows);
        ASSERT_EQ(SaveAsItIs(bits == 1 ? std::move(page) : FromImage(ImageOf(page))), StatusOk);
        const File file = ReadFileBytes("fax");
        // The preview ends the file, two rows of two bytes with white as 1. Both rows of cells
        // have equal counts, so their different bits show that the first row's error also reaches
        // the second.
        EXPECT_EQ(Slice(file, file.size() - 4, 4), Packed("10101011 11111111  11011011 11111111"));
    }
}

TEST(Wfx, AFailedAppendCostsNoPage) {
    Bitmap noise = MakePicture(1728, 400, {1, OrderBgr, ViewTopDown});
    const Image image = ImageOf(noise);
    // These bytes are no page, so the append has to begin a new file: its page is later found as
    // the first.
    WriteFileBytes("fax", File{1, 2, 3});
    ASSERT_EQ(SaveAsItIs(BlankPage(16, 1), SaveFlagAppend), StatusOk);
    WriteFileBytes("fax", FileBuilder().Append(ReadFileBytes("fax")).PadTo(200));  // as a full disk leaves it
    ASSERT_EQ(SaveAsItIs(FromImage(image, {1, OrderBgr, ViewTopDown}), SaveFlagAppend, FmtWfxG3, 399),
              RowCollector::kStop);
    // Page 2 is asked for but page 1 is reached, so nothing of the stopped save counts as a page.
    EXPECT_EQ(PageNumber(2, 1).width, 16);
    ASSERT_EQ(SaveAsItIs(std::move(noise), SaveFlagAppend, FmtWfxG3), StatusOk);
    EXPECT_EQ(PageNumber(2, 2), image);

    // Ends two bytes into the first page's data, so the walk to the end of the pages fails and the
    // file must stay unchanged.
    const File cut = Slice(ReadFileBytes("fax"), 0, 130);
    WriteFileBytes("fax", cut);
    EXPECT_EQ(SaveAsItIs(BlankPage(16, 1), SaveFlagAppend), ErrRead);
    // 15 is less than one unit of 16, and 65536 does not fit the header's 16-bit width. Neither
    // save appends, so the size must be refused before the old file is replaced.
    for (const int width : {15, 65536}) EXPECT_EQ(SaveAsItIs(BlankPage(width, 1)), ErrBadImageSize);
    EXPECT_EQ(ReadFileBytes("fax"), cut);
}

// The black pixels' bounds, in lines from the top.
std::array<int, 4> InkOf(BitmapRecord& page) {
    const auto black = [&](int x, int y) {
        // Rows are counted as stored, so a bottom-up page has its top line at Height - 1.
        return MV_GetPixelColor(&page, page.ViewPerspective == ViewTopDown ? y : page.Height - 1 - y, x) == 0;
    };
    // The sides are sought on the top line and the bottom in the middle column, which is enough
    // for a solid rectangle that touches the top.
    int left = 0, right = page.Width, bottom = page.Height;
    while (left < right && !black(left, 0)) ++left;
    while (right > left && !black(right - 1, 0)) --right;
    while (bottom > 0 && !black(page.Width / 2, bottom - 1)) --bottom;
    return {left, right, bottom, page.Height};
}

TEST(Wfx, NormalisingCentresThePictureAtTheTop) {
    const struct {
        int width, height, resolution;
        Layout layout;
        std::array<int, 4> ink;
    } kCases[] = {
        {2480, 3508, 300, {1}, {21, 1707, 2291, 2304}},
        {3000, 300, 0, {8, OrderBgr, ViewTopDown}, {0, 1728, 166, 256}},
        {51, 64, 98, {24}, {811, 917, 128, 128}},
    };
    for (const auto& [width, height, resolution, layout, ink] : kCases) {
        Bitmap black, page;
        MV_CreateBitmap(&black, AllocTypeDefault, width, height, layout.bits, OrderBgr, nullptr, layout.view);
        black.XResolution = black.YResolution = resolution;
        const ProgressLog progress;
        ASSERT_EQ(MV_NormalizeWFXBitmap(&black, &page), StatusOk);
        EXPECT_EQ(black.Width, width);
        EXPECT_EQ(InkOf(page), ink);
        EXPECT_EQ(std::tuple(page.Width, page.BitsPerPixel, page.XResolution, page.YResolution),
                  std::tuple(1728, 1, 204, 196));
        // Without a target the source itself is replaced, so this call must come after the checks
        // that need it unchanged.
        ASSERT_EQ(MV_NormalizeWFXBitmap(&black, nullptr), StatusOk);
        EXPECT_TRUE(StorageOf(black) == StorageOf(page));
        EXPECT_TRUE(progress.Calls().empty());
    }
}

TEST(Wfx, AFailedNormalisationLeavesTheBitmap) {
    Bitmap picture = MakePicture(20, 10), empty;
    const Image image = ImageOf(picture);
    EXPECT_EQ(MV_NormalizeWFXBitmap(nullptr, nullptr), ErrBadParameter);
    EXPECT_EQ(MV_NormalizeWFXBitmap(&empty, nullptr), ErrBadParameter);
    for (const auto& [resolution, status] : {std::pair{INT_MIN, ErrBadImageSize}, {-1, ErrBadParameter}}) {
        picture.XResolution = resolution;
        EXPECT_EQ(MV_NormalizeWFXBitmap(&picture, nullptr), status);
    }
    picture.XResolution = 100;
    // Fails the first allocation, then the second and so on, until a run succeeds and the width is
    // no longer 20. Before each run the picture must still be whole, though it is both source and
    // target.
    for (int n = 1; picture.Width == image.width; ++n) {
        ASSERT_EQ(ImageOf(picture), image);
        const FailingAllocation failing(n);
        ASSERT_TRUE(MV_NormalizeWFXBitmap(&picture, &picture) == StatusOk || failing.Fired());
    }
}

}  // namespace
}  // namespace mivo::test
