/*
 * Prints through the library and compares the finished page with an expected image. In the Print
 * tests Expect adds each picture to a white page, and CheckPage takes the printer's pages,
 * requires exactly one and compares it. The last argument of the print calls tells whether the job
 * ends there or stays open for more. The shallow printer tests use a canvas as the page instead.
 */
#include <gtest/gtest.h>

#include "display/reference.h"
#include "support/desktop_win.h"
#include "support/hooks_win.h"

namespace mivo::test {
namespace {

class Print : public testing::Test {
protected:
    void Expect(BitmapRecord& bitmap, const RECT& place) { expected_ = Painted(std::move(expected_), bitmap, {place}); }

    void CheckPage() {
        const std::vector<Image> pages = printer_.TakePages();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0], expected_);
    }

    const ScopedMode mode_{DispIndexedPaint | DispDitheredPaint};
    const PostScriptPrinter printer_;
    Image expected_ = Blank(PostScriptPrinter::kPageWidth, PostScriptPrinter::kPageHeight, RGB(255, 255, 255));
};

TEST_F(Print, FitsAndCentresThePicture) {
    Bitmap picture = MakePicture(6, 40, {8});
    EXPECT_TRUE(MV_PrintBitmapExt(nullptr, &picture, 0, 0, 0, 0, TRUE));
    // Zero for all four numbers asks for the largest fit. A height of 791 gives 791 * 6 / 40,
    // rounded to 119 columns, with margins of 247 and 246.
    Expect(picture, {247, 1, 366, 792});
    CheckPage();
}

TEST_F(Print, PutsEveryLayoutOnOnePageBothWays) {
    HDC dc = MV_PrintBitmapExt(nullptr, nullptr, 0, 0, 0, 0, FALSE);
    ASSERT_TRUE(dc);
    int y = 5;
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(13, 9, layout);
        const std::vector<uint8_t> before = StorageOf(picture);
        // A width of 0 is worked out from the height: 13 * 18 / 9 = 26, so the picture ends at
        // column 36.
        EXPECT_EQ(MV_PrintBitmapExt(dc, &picture, 10, y, 0, 18, FALSE), dc);
        EXPECT_EQ(MV_PrintBitmapFast(dc, &picture, 100, y, 39, 18, FALSE), dc);
        EXPECT_EQ(StorageOf(picture), before);
        Expect(picture, {10, y, 36, y + 18});
        Expect(picture, {100, y, 139, y + 18});
        y += 20;
    }
    Bitmap unsized = MakePicture(13, 9, {8});
    // Nothing is expected on the page for this call: MV_PrintBitmapFast does not work out a
    // missing width. It still ends the job.
    EXPECT_TRUE(MV_PrintBitmapFast(dc, &unsized, 200, 200, 0, 50, TRUE));
    CheckPage();
}

TEST_F(Print, KeepsItsOwnJobOpenAndReportsProgress) {
    Bitmap picture = MakePicture(13, 9);
    const ProgressLog log;
    EXPECT_TRUE(MV_PrintBitmap(&picture, 10, 10, 13, 4, FALSE));
    EXPECT_EQ(log.Calls(), (std::vector{0, 25, 50, 75, 100}));
    EXPECT_TRUE(MV_PrintBitmap(&picture, 600, 30, 26, 18, TRUE));
    Expect(picture, {10, 10, 23, 14});
    // A width of 26 from column 600 would end at 626, so the whole picture is squeezed into the 12
    // columns up to 612.
    Expect(picture, {600, 30, 612, 48});
    CheckPage();
}

TEST_F(Print, AStoppedOrFailedJobIsAborted) {
    Bitmap picture = MakePicture(13, 9);
    Bitmap empty;
    EXPECT_FALSE(MV_PrintBitmapFast(nullptr, &empty, 1, 1, 9, 9, FALSE));
    // Leaves a job open with a picture on it. The stopped call below aborts that job, so this
    // picture must be lost with it and no page may come out. The job after that starts afresh.
    EXPECT_TRUE(MV_PrintBitmap(&picture, 50, 50, 0, 9, FALSE));
    {
        const ProgressLog log(1);
        EXPECT_FALSE(MV_PrintBitmap(&picture, 10, 10, 0, 9, FALSE));
    }
    {
        const ProgressLog log(1);
        EXPECT_FALSE(MV_PrintBitmapExt(nullptr, &picture, 10, 10, 0, 9, TRUE));
    }
    EXPECT_TRUE(printer_.TakePages().empty());

    EXPECT_TRUE(MV_PrintBitmap(&picture, 100, 100, 0, 9, TRUE));
    Expect(picture, {100, 100, 113, 109});
    CheckPage();
}

TEST_F(Print, NeedsAWellFormedDefaultPrinter) {
    // The entry should hold a name, a driver and a port, separated by commas. These are empty,
    // lack one or two parts, or are long with no comma at all.
    for (const std::string& device :
         {std::string(), {"Test printer"}, {"Test printer,wineps.drv"}, std::string(200, 'x')}) {
        WriteProfileStringA("windows", "device", device.c_str());
        EXPECT_FALSE(MV_PrintBitmapExt(nullptr, nullptr, 0, 0, 0, 0, TRUE)) << device;
    }
}

template <int Bits>
int WINAPI ShallowDeviceCaps(HDC dc, int index) {
    return index == BITSPIXEL ? Bits : index == NUMCOLORS ? 1 << Bits : GetDeviceCaps(dc, index);
}

// A canvas stands in for the printer, and keeps exactly the colours that it is sent.
template <int Bits>
Image PrintedAtDepth(BitmapRecord& picture) {
    const ScopedMode mode(DispIndexedPaint | DispDitheredPaint);
    const ReplacedImport caps("GetDeviceCaps", reinterpret_cast<void*>(ShallowDeviceCaps<Bits>));
    const Canvas page(picture.Width + 1, picture.Height + 1);
    EXPECT_TRUE(MV_PrintBitmapExt(page, &picture, 1, 1, picture.Width, picture.Height, FALSE));
    return ReadDevice(page, {1, 1, picture.Width + 1, picture.Height + 1});
}

TEST(ShallowPrinter, GetsClusteredDotsUnlessItHasColours) {
    for (const int bits : {8, 24}) {
        Bitmap picture = MakePicture(27, 21, {bits});
        EXPECT_EQ(PrintedAtDepth<1>(picture), Reduced(ImageOf(picture), 1, DispOrderedDither | DispClusteredScreen));
        // With 16 colours claimed the picture is sent unreduced, while the printer of two colours
        // above gets the clustered pattern.
        EXPECT_EQ(PrintedAtDepth<4>(picture), ImageOf(picture)) << bits;
    }
}

}  // namespace
}  // namespace mivo::test
