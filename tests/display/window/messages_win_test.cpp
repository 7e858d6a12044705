// How pictures get into the window, are worked on there, and get out.
#include <cstring>

#include "support/resources.h"
#include "support/scanner_win.h"
#include "support/tools.h"
#include "window_fixture_win.h"

namespace mivo::test {
namespace {

constexpr WndLoadRequest kLoad = {sizeof kLoad, "in.bmp"};

// An ASSERT leaves only this function, so after a failed save the calling test still goes on.
void WriteInput(BitmapRecord& picture) {
    ASSERT_EQ(MV_SaveBitmap(kLoad.FileName, &picture, FmtBmp, 0, 0), StatusOk);
}

LPARAM Address(const void* request) {
    return reinterpret_cast<LPARAM>(request);
}

// RGBQUAD starts with blue, so these are red, green and blue. The other 13 entries are zero and
// lie beyond the count of 3 in kToThree.
constexpr RGBQUAD kThreeColors[16] = {{0, 0, 200}, {0, 200, 0}, {200, 0, 0}};
constexpr WndColorResRequest kOrdered = {sizeof kOrdered, 4, DitherOrdered, ColorResFixedPalette};
constexpr WndColorResPaletteRequest kToThree = {sizeof kToThree, 4, ColorResUserPalette, kThreeColors, 3};
constexpr WndShearRequest kShear = {sizeof kShear, -2000, TRUE, RGB(9, 99, 199)};
constexpr SpatialFilterRecord kKernel = {2, 10, 3, {1, 0, 0, 0, 0, 0, 0, 0, 1}};

// The numbers are spelled out, because applications have them compiled in.
const struct Operation {
    UINT number;
    // Where the high word is 7, the operation takes only the low one: MAKELPARAM(3, 7) is 458755,
    // so a handler that used the whole value would be found out. Negative numbers need their sign
    // back, as the low word of -300 is 65236.
    LPARAM lParam;
    int (*direct)(BitmapRecord*);
} kOperations[] = {
    {3, 0, [](auto* b) { return MV_FlipBitmap(b); }},
    {4, MAKELPARAM(-90, 1), [](auto* b) { return MV_RotateBitmap(b, -90, 1); }},
    {4, MAKELPARAM(30, 0), [](auto* b) { return MV_RotateBitmap(b, 30, 0); }},
    {5, MAKELPARAM(-300, 7), [](auto* b) { return MV_ChangeBitmapIntensity(b, -300); }},
    {6, 0, [](auto* b) { return MV_ReverseBitmap(b); }},
    {12, MAKELPARAM(3, 7), [](auto* b) { return MV_AverageFilterBitmap(b, 3); }},
    {13, MAKELPARAM(3, 7), [](auto* b) { return MV_MedianFilterBitmap(b, 3); }},
    {14, MAKELPARAM(-400, 7), [](auto* b) { return MV_ChangeBitmapContrast(b, -400); }},
    {15, MAKELPARAM(-70, 7), [](auto* b) { return MV_ChangeBitmapHue(b, -70); }},
    {16, MAKELPARAM(-500, 7), [](auto* b) { return MV_ChangeBitmapSaturation(b, -500); }},
    {17, 0, [](auto* b) { return MV_GrayScaleBitmap(b); }},
    {18, ScreenOrderedDither, [](auto* b) { return MV_HalfToneBitmap(b, ScreenOrderedDither); }},
    {19, 0, [](auto* b) { return MV_HistoEqualizeBitmap(b); }},
    {20, 0, [](auto* b) { return MV_InvertBitmap(b); }},
    {21, FilterLaplacian8, [](auto* b) { return MV_SpatialFilterBitmap(b, MV_PREDEFINED_FILTER(FilterLaplacian8)); }},
    {21, Address(&kKernel), [](auto* b) { return MV_SpatialFilterBitmap(b, &kKernel); }},
    {22, MAKELPARAM(4, 7), [](auto* b) { return MV_MosaicBitmap(b, 4); }},
    {23, MAKELPARAM(3, 7), [](auto* b) { return MV_PosterizeBitmap(b, 3); }},
    {25, MAKELPARAM(11, 40), [](auto* b) { return MV_SizeBitmap(b, 11, 40); }},
    {26, Address(&kOrdered), [](auto* b) { return MV_DitherBitmap(b, DitherOrdered, 4); }},
    {26, Address(&kToThree),
     [](auto* b) { return MV_ColorResBitmap(b, b, 4, ColorResUserPalette, kThreeColors, 3, nullptr, nullptr); }},
    {27, MAKELPARAM(-800, 7), [](auto* b) { return MV_SharpenBitmap(b, -800); }},
    {38, 0, [](auto* b) { return MV_ClearBitmap(b); }},
    {39, RGB(200, 100, 50), [](auto* b) { return MV_FillBitmap(b, RGB(200, 100, 50)); }},
    {40, MAKELPARAM(220, 7), [](auto* b) { return MV_GammaCorrectBitmap(b, 220); }},
    {41, MAKELPARAM(40, 11), [](auto* b) { return MV_ResampleBitmap(b, 40, 11); }},
    {42, Address(&kShear), [](auto* b) { return MV_ShearBitmap(b, -2000, TRUE, kShear.Fill); }},
    {43, MAKELPARAM(60, 180), [](auto* b) { return MV_IntensityDetectBitmap(b, 60, 180); }},
};

// A picture with a palette shows a stale paint palette, and one that changes size a stale layout.
TEST_F(Window, ProcessesAsTheExportsDoAndShowsTheResult) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.number);
        Bitmap picture = MakePicture(23, 17, {8});
        Ask(WndMsgCopyBitmapIn, &picture);
        ASSERT_EQ(operation.direct(&picture), StatusOk);
        EXPECT_EQ(Send(WM_USER + operation.number, operation.lParam), StatusOk);
        // `picture` has its new size by now, so the expected rectangle follows operations that
        // resize or rotate.
        EXPECT_TRUE(Shows(picture, {{0, 0, picture.Width, picture.Height}}));

        Send(WndMsgFreeBitmap, 0, FALSE);
        // Without a bitmap an operation answers with a negative error code.
        EXPECT_LT(Send(WM_USER + operation.number, operation.lParam, FALSE), 0);
    }
}

TEST_F(Window, AddsNoiseToOneChannel) {
    Bitmap grey = FromImage(Blank(9, 9, RGB(128, 128, 128)));
    Ask(WndMsgCopyBitmapIn, &grey);
    EXPECT_EQ(Send(WndMsgAddNoise, MAKELPARAM(200, ChannelGreen)), StatusOk);
    EXPECT_NE(Held(), ImageOf(grey));
    // Masks the green away; red and blue must still be 128 in every pixel.
    for (const COLORREF pixel : Held().pixels) EXPECT_EQ(pixel & RGB(255, 0, 255), RGB(128, 0, 128));
}

TEST_F(Window, LoadsAndSavesFilesOfOtherPrograms) {
    const Image image = Gradients(30, 20);
    WriteFileBytes("in.ppm", ToPpm(image));
    // An outside program writes this file and reads the saved one below, so an error the library
    // made both ways would not cancel out.
    MustRun("convert in.ppm bmp3:in.bmp");
    EXPECT_EQ(Ask(WndMsgLoadFile, &kLoad), StatusOk);
    WndBitmapInfo info{};
    // wParam carries the size of the structure, and one byte more is refused.
    EXPECT_EQ(Ask(WndMsgGetBitmapInfo, &info, sizeof info + 1), ErrBadParameter);
    EXPECT_EQ(Ask(WndMsgGetBitmapInfo, &info, sizeof info), StatusOk);
    EXPECT_EQ(std::tuple(info.Size, info.Width, info.Height, info.BitsPerPixel), std::tuple(16, 30, 20, 24));

    // Drops what loading reported, so that the check below sees only what saving sends, which is
    // nothing.
    TakeNotifications();
    const WndSaveRequest save = {sizeof save, "out.png", FmtPng, 2, 24};
    EXPECT_EQ(Ask(WndMsgSaveFile, &save), StatusOk);
    EXPECT_TRUE(TakeNotifications().empty());
    MustRun("convert png:out.png -depth 8 out.ppm");
    EXPECT_EQ(ParsePnm(ReadFileBytes("out.ppm")), image);

    const WndLoadRequest missing = {sizeof missing, "missing.bmp"};
    EXPECT_EQ(Ask(WndMsgLoadFile, &missing), ErrOpen);
    // A failed load does not keep the old picture, so there is nothing to save afterwards either.
    EXPECT_EQ(Shown(), Empty());
    EXPECT_EQ(Ask(WndMsgSaveFile, &save), ErrNoBitmap);
}

TEST_F(Window, LoadsItsTextUnlessThatIsACaption) {
    Bitmap picture = MakePicture(30, 20);
    WriteInput(picture);
    Create(WndStyleLoadRgb, kLoad.FileName);
    EXPECT_TRUE(Shows(picture, {{0, 0, 30, 20}}));
    EXPECT_EQ(Record()->ColourOrder, OrderRgb);

    Create(WS_BORDER);
    // Text set later is loaded like text given at creation. Without WndStyleLoadRgb the colour
    // order is OrderBgr.
    SetWindowTextA(window_, kLoad.FileName);
    SetWindowTextA(window_, "");
    ASSERT_EQ(Held(), ImageOf(picture));
    EXPECT_EQ(Record()->ColourOrder, OrderBgr);

    Create(WS_CAPTION, kLoad.FileName);
    // With a caption neither way of giving the name loads a file.
    SetWindowTextA(window_, kLoad.FileName);
    EXPECT_FALSE(Record());
}

TEST_F(Window, ReducesColorsOrFailsWithNothingLeft) {
    Bitmap picture = MakePicture(30, 20, {8});
    WriteInput(picture);
    // The file already holds the unreduced picture. Only the test's copy is reduced here, to what
    // the window should make of it.
    picture.DitherMethod = DitherFloydSteinberg;
    MV_ColorResolution(&picture, 8, ColorResFixedPalette, nullptr, nullptr);
    Create(WndStyleReduceColors);
    for (int n = 1;; ++n) {
        const FailingAllocation failing(n);
        const bool loaded = Ask(WndMsgLoadFile, &kLoad) == StatusOk;
        // Whichever allocation fails, a load that reports an error leaves no bitmap behind. The
        // loop ends with the first load that met no failure.
        EXPECT_EQ(loaded, Record() != nullptr) << n;
        if (!failing.Fired()) break;
    }
    EXPECT_TRUE(Shows(picture, {{0, 0, 30, 20}}));
    EXPECT_EQ(Send(WndMsgGetPalette), Address(Record()->SecondPaletteHandle));
}

TEST_F(Window, AFileNameEndsWithItsField) {
    const std::string name = std::string(76, 'n') + ".bmp";
    Bitmap picture = MakePicture(5, 5);
    MV_SaveBitmap(name.c_str(), &picture, FmtBmp, 0, 0);
    WndLoadRequest load = {WndShortLoadRequestSize};
    // The name has 76 + 4 = 80 characters, and the x's leave no terminating zero after it. A short
    // request therefore has to stop at the end of its own field, while a full one reads on and
    // names a file that does not exist.
    std::memset(load.FileName, 'x', sizeof load.FileName);
    name.copy(load.FileName, name.size());
    EXPECT_EQ(Ask(WndMsgLoadFile, &load), StatusOk);
    load.Size = sizeof load;
    EXPECT_EQ(Ask(WndMsgLoadFile, &load), ErrOpen);
}

TEST_F(Window, BadRequestsChangeNothing) {
    Bitmap picture = MakePicture(5, 5);
    Ask(WndMsgCopyBitmapIn, &picture);
    TakeNotifications();
    // Its value, 4, stands where a request has its size, and is too small for the requests below.
    const unsigned tooShort = sizeof tooShort;
    for (const UINT message : {WndMsgLoadFile, WndMsgSaveFile, WndMsgColorRes, WndMsgShear, WndMsgPrint}) {
        for (const unsigned* request : {&tooShort, static_cast<const unsigned*>(nullptr)}) {
            EXPECT_EQ(Ask(message, request), message == WndMsgPrint ? 0 : ErrBadParameter) << message;
        }
    }
    for (const UINT message : {WndMsgGetBitmapInfo, WndMsgSetDisplayRect, WndMsgZoomAtPoint}) {
        EXPECT_EQ(Ask(message, nullptr), ErrBadParameter) << message;
    }
    // A refused request neither notifies the parent nor touches the picture.
    EXPECT_TRUE(TakeNotifications().empty());
    EXPECT_EQ(Held(), ImageOf(picture));
}

// The leak check sees a bitmap that was not freed.
TEST_F(Window, OwnsExactlyOneBitmap) {
    Bitmap picture = MakePicture(9, 7, {8});
    // A plain record, not a Bitmap, because the window takes over its pixels.
    BitmapRecord given;
    for (int round = 0; round < 2; ++round) {
        // The second round overwrites `given` without freeing it. The first pixels belong to the
        // window, which has to free them when it gets new ones.
        MV_CopyBitmap(&given, &picture);
        EXPECT_EQ(Ask(WndMsgSetBitmapRecord, &given), StatusOk);
    }
    for (const UINT message : {WndMsgSetBitmapRecord, WndMsgCopyBitmapIn}) {
        // The window is handed what it already holds, and must not free that before taking or
        // copying it again.
        for (BitmapRecord* same : {&given, Record()}) EXPECT_EQ(Ask(message, same), StatusOk);
        EXPECT_EQ(Held(), ImageOf(picture));
    }

    EXPECT_EQ(Ask(WndMsgSetBitmapRecord, nullptr), StatusOk);
    EXPECT_FALSE(Record());
    EXPECT_EQ(Send(WndMsgGetPalette), 0);
    Ask(WndMsgCopyBitmapIn, &picture);
    EXPECT_EQ(Ask(WndMsgCopyBitmapIn, nullptr), StatusOk);
    EXPECT_FALSE(Record());
    // The window has been emptied, yet these pixels are intact, and it is the test that frees
    // them.
    EXPECT_EQ(ImageOf(given), ImageOf(picture));
    MV_FreeBitmap(&given);
}

TEST_F(Window, CopiesAndPastes) {
    const ScratchClipboard clipboard;
    Bitmap picture = MakePicture(30, 20, {8});
    EXPECT_EQ(Send(WndMsgCopyToClipboard), StatusFailed);
    Ask(WndMsgCopyBitmapIn, &picture);
    // A failed paste loses the old picture, so it is copied in again below.
    EXPECT_EQ(Send(WndMsgPasteFromClipboard), StatusFailed);
    EXPECT_EQ(Shown(), Empty());

    Ask(WndMsgCopyBitmapIn, &picture);
    EXPECT_EQ(Send(WndMsgCopyToClipboard), StatusOk);
    // Changes the window's picture, so that the paste visibly brings back the 30 by 20 one.
    Send(WndMsgSizeBitmap, MAKELPARAM(50, 50));
    EXPECT_EQ(Send(WndMsgPasteFromClipboard), StatusOk);
    EXPECT_TRUE(Shows(picture, {{0, 0, 30, 20}}));
}

TEST_F(Window, Prints) {
    const PostScriptPrinter printer;
    // A place and a size: the rectangle ends at 10 + 26 = 36 and 20 + 27 = 47, which makes the 13
    // by 9 picture twice as wide and three times as high.
    const WndPrintRequest print = {sizeof print, nullptr, 10, 20, 26, 27, TRUE};
    EXPECT_FALSE(Ask(WndMsgPrint, &print));
    Bitmap picture = MakePicture(13, 9);
    Ask(WndMsgCopyBitmapIn, &picture);
    EXPECT_TRUE(Ask(WndMsgPrint, &print));
    const Image paper = Blank(PostScriptPrinter::kPageWidth, PostScriptPrinter::kPageHeight, RGB(255, 255, 255));
    EXPECT_EQ(printer.TakePages(), std::vector{Painted(paper, picture, {{10, 20, 36, 47}})});
}

TEST_F(Window, ScansWhateverHappensToItMeanwhile) {
    Bitmap page = MakePicture(11, 7);
    Bitmap other = MakePicture(20, 20, {8});
    Scanner scanner;
    EXPECT_EQ(Send(WndMsgTwainSelect), StatusOk);
    Ask(WndMsgCopyBitmapIn, &other);
    // No batches are set up yet, so the scan is cancelled, and the old picture is gone by then.
    EXPECT_EQ(Send(WndMsgTwainAcquire), ErrTwainCancelled);
    EXPECT_EQ(Shown(), Empty());

    scanner.batches = {{{ImageOf(page)}}};
    // Puts another picture in while the scan runs. The scanned page has to win.
    scanner.tamper = [&](auto...) { Ask(WndMsgCopyBitmapIn, &other); };
    EXPECT_EQ(Send(WndMsgTwainAcquire), StatusOk);
    EXPECT_TRUE(Shows(page, {{0, 0, 11, 7}}));

    scanner.batches = {{{ImageOf(page)}}};
    // The window goes in the middle of its own message, which must still return StatusOk.
    scanner.tamper = [&](auto...) { DestroyWindow(window_); };
    EXPECT_EQ(Send(WndMsgTwainAcquire), StatusOk);
}

}  // namespace
}  // namespace mivo::test
