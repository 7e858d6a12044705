// What needs a screen with a palette. This folder is run on one of 8 bits.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/reference.h"
#include "support/desktop_win.h"

namespace mivo::test {
namespace {

// The screen context is taken when the fixture is constructed, before SetUp checks its depth.
// TearDown runs even if that check fails, so the context is still released.
class PaletteScreen : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetDeviceCaps(screen_, BITSPIXEL), 8); }
    void TearDown() override { ReleaseDC(nullptr, screen_); }

    // A canvas claims the screen's depth but keeps exactly the colours that it is sent.
    Image Shown(BitmapRecord& bitmap, int effect) {
        const Canvas canvas(bitmap.Width, bitmap.Height);
        const PaintPalette palette(canvas, bitmap);
        // A negative effect stands for a plain MV_PaintDevice call.
        EXPECT_EQ(effect < 0 ? MV_PaintDevice(nullptr, canvas, &bitmap, nullptr, 0, 0)
                             : MV_PaintEffect(canvas, &bitmap, nullptr, effect),
                  StatusOk);
        return canvas.Pixels();
    }

    HDC screen_ = GetDC(nullptr);
    Bitmap picture_ = FromImage(Gradients(40, 30), {24, OrderRgb});
};

TEST_F(PaletteScreen, PaintsAreReducedToTheFixedPalette) {
    for (const unsigned mode : {0, 0 | DispIndexedPaint, DispIndexedPaint | DispOrderedDither}) {
        const ScopedMode scoped(DispDitheredPaint | mode);
        EXPECT_EQ(Shown(picture_, -1), Reduced(ImageOf(picture_), 8, mode)) << mode;
    }
    HPALETTE palette = MV_CreateScreenPalette();
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256);
    DeleteObject(palette);
}

// Dissolving paints pixels out of order, while diffusion needs them in sequence, so the result
// must equal a picture dithered as a whole beforehand. Progress must not fall back between the two
// stages either.
TEST_F(PaletteScreen, EffectsDiffuseTheWholePictureFirst) {
    Bitmap dithered;
    MV_CopyBitmap(&dithered, &picture_);
    ASSERT_EQ(MV_DitherBitmap(&dithered, DitherFloydSteinberg, 8), StatusOk);
    const ProgressLog log;
    EXPECT_EQ(Shown(picture_, PaintEffectDissolve4), ImageOf(dithered));
    EXPECT_TRUE(std::ranges::is_sorted(log.Calls()));
}

// The canvas stands in for a shallow printer that does not claim more than two colours.
TEST_F(PaletteScreen, PrintingDithersInOrderWhateverTheMode) {
    const ScopedMode scoped(DispIndexedPaint | DispDitheredPaint);
    const Canvas page(41, 31);
    ASSERT_LE(GetDeviceCaps(page, NUMCOLORS), 2);
    // While a progress callback is set, the picture is printed one row at a time, so the ordered
    // pattern also has to join from row to row. The mode above does not ask for ordered dithering,
    // yet the result must have it.
    const ProgressLog rowByRow;
    EXPECT_TRUE(MV_PrintBitmapExt(page, &picture_, 1, 1, 40, 30, FALSE));
    EXPECT_EQ(ReadDevice(page, {1, 1, 41, 31}), Reduced(ImageOf(picture_), 8, DispOrderedDither));
}

TEST_F(PaletteScreen, CaptureKeepsEightBits) {
    const RECT area = {0, 0, 9, 5};
    Bitmap captured;
    ASSERT_EQ(MV_ScreenCaptureBitmap(screen_, &captured, &area), StatusOk);
    EXPECT_EQ(captured.BitsPerPixel, 8);
    EXPECT_EQ(ImageOf(captured), ReadDevice(screen_, area));
}

TEST_F(PaletteScreen, TheBitmapWindowRealisesItsPalette) {
    HWND window = CreateWindowA(MV_WINDOW_CLASS, "", WS_POPUP | WS_VISIBLE | WndStyleKeepRunning, 0, 0, 30, 20, nullptr,
                                nullptr, nullptr, nullptr);
    PumpMessages();
    // The second picture has other contents, so the window has to replace the palette of the
    // first.
    for (const unsigned seed : {1, 2}) {
        Bitmap picture = MakePicture(30, 20, {4}, seed);
        SendMessageA(window, WndMsgCopyBitmapIn, TRUE, reinterpret_cast<LPARAM>(&picture));
        // The first parameter names the window that changed the palette. Zero is not this window,
        // so it cannot take the message for the echo of its own change.
        SendMessageA(window, WM_PALETTECHANGED, 0, 0);
        PumpMessages();
        EXPECT_EQ(ReadDevice(screen_, {0, 0, 30, 20}), ImageOf(picture)) << seed;
    }
    DestroyWindow(window);
}

}  // namespace
}  // namespace mivo::test
