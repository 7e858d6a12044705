// DDBs, the clipboard, screen capture and drawing into a bitmap.
#include <gtest/gtest.h>

#include <functional>

#include "display/reference.h"
#include "support/desktop_win.h"
#include "support/dibs.h"
#include "support/hooks_win.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

struct Screen {
    HDC dc = GetDC(nullptr);
    ~Screen() { ReleaseDC(nullptr, dc); }
};

// Any failure to paste gives an empty Image, so tests compare with Image{} to expect one.
Image Pasted() {
    Bitmap pasted;
    return MV_CopyFromClipboard(nullptr, &pasted) == StatusOk ? ImageOf(pasted) : Image{};
}

TEST(Ddb, HoldsThePictureAndGivesItBack) {
    const ScopedMode scoped(DispIndexedPaint);
    const Screen screen;
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(27, 21, layout);
        const Image expected = ImageOf(picture);
        HBITMAP ddb = MV_ChangeToDDB(layout.view == ViewTopDown ? screen.dc : nullptr, &picture);
        // The picture gives up its pixels to the DDB, which is why `expected` was read beforehand.
        EXPECT_FALSE(picture.Flags & BmpFlagAllocated);

        // A bitmap can be selected into only one DC at a time, so this one is deleted before the
        // DDB is handed on.
        HDC memory = CreateCompatibleDC(screen.dc);
        SelectObject(memory, ddb);
        EXPECT_EQ(ReadDevice(memory, {0, 0, 27, 21}), expected) << layout;
        DeleteDC(memory);

        ASSERT_EQ(MV_ChangeFromDDB(screen.dc, &picture, ddb, MV_DupPalette(HPALETTE(GetStockObject(DEFAULT_PALETTE)))),
                  StatusOk);
        // The way back gives 24 bits whatever the layout was, so only the pixels are compared with
        // the original.
        EXPECT_EQ(picture.BitsPerPixel, 24);
        EXPECT_EQ(ImageOf(picture), expected) << layout;
    }
}

TEST(Ddb, MonochromeStaysOneBit) {
    const Screen screen;
    // CreateBitmap() takes lines of whole words, low byte first, with the leftmost pixel in the
    // top bit of the byte. 0x80 lights the left pixel and 0x40 the right one, so the white pixels
    // run down the diagonal.
    const WORD lines[] = {0x80, 0x40};
    Bitmap bitmap;
    ASSERT_EQ(MV_ChangeFromDDB(screen.dc, &bitmap, CreateBitmap(2, 2, 1, 1, lines), nullptr), StatusOk);
    EXPECT_EQ(bitmap.BitsPerPixel, 1);
    EXPECT_EQ(ImageOf(bitmap), (Image{2, 2, {0xFFFFFF, 0, 0, 0xFFFFFF}}));
    EXPECT_EQ(MV_ConvertFromDDB(screen.dc, &bitmap, nullptr, nullptr), ErrBadParameter);
    EXPECT_FALSE(MV_ConvertToDDB(screen.dc, nullptr));
}

TEST(Clipboard, CarriesThePictureInEachFormat) {
    const ScratchClipboard clipboard;
    EXPECT_FALSE(MV_ClipboardReady());
    EXPECT_EQ(Pasted(), Image{});
    for (const Layout& layout : {Layout{1}, {8, OrderBgr, ViewTopDown}, {16, OrderRgb}, {24, OrderRgb}}) {
        Bitmap picture = MakePicture(27, 21, layout);
        for (const int formats : {0 | ClipDib, 0 | ClipBitmap, ClipBitmap | ClipPalette}) {
            ASSERT_EQ(MV_CopyToClipboardExt(nullptr, &picture, ClipEmptyFirst | formats), StatusOk);
            EXPECT_TRUE(MV_ClipboardReady());
            // A palette is there only when it was asked for and the layout has at most 8 bits: the
            // 1 and 8 bit pictures bring one, the 16 and 24 bit ones do not.
            EXPECT_EQ(!!IsClipboardFormatAvailable(CF_PALETTE), (formats & ClipPalette) && layout.bits <= 8);
            EXPECT_EQ(Pasted(), ImageOf(picture)) << layout << ", formats " << formats;
        }
    }
}

// The system offers a DIB made from any CF_BITMAP, which would always be preferred.
BOOL WINAPI AvailableUnlessDib(UINT format) {
    return format != CF_DIB && IsClipboardFormatAvailable(format);
}

TEST(Clipboard, PastesADdbWhenThereIsNoDib) {
    const ScratchClipboard clipboard;
    // The cast to void* hides the type, so the compiler cannot check that the replacement keeps
    // the signature and the WINAPI convention of the real function.
    const ReplacedImport noDib("IsClipboardFormatAvailable", reinterpret_cast<void*>(AvailableUnlessDib));
    Bitmap picture = MakePicture(27, 21, {8});
    for (const int formats : {0 | ClipBitmap, ClipBitmap | ClipPalette}) {
        ASSERT_EQ(MV_CopyToClipboardExt(nullptr, &picture, ClipEmptyFirst | formats), StatusOk);
        Bitmap pasted;
        ASSERT_EQ(MV_CopyFromClipboard(nullptr, &pasted), StatusOk);
        // The picture was 8 bits deep. Getting 24 back shows that the paste went through the DDB,
        // as a DIB keeps its depth.
        EXPECT_EQ(pasted.BitsPerPixel, 24);
        EXPECT_EQ(ImageOf(pasted), ImageOf(picture)) << formats;
    }
}

TEST(Clipboard, PrefersTheDibAndDistrustsIt) {
    Bitmap picture = MakePicture(27, 21, {4});
    {
        const ScratchClipboard clipboard;
        ASSERT_EQ(MV_CopyToClipboard(nullptr, &picture), StatusOk);
        Bitmap pasted;
        ASSERT_EQ(MV_CopyFromClipboard(nullptr, &pasted), StatusOk);
        EXPECT_EQ(pasted.BitsPerPixel, 4);
    }
    const ScratchClipboard clipboard;
    // The header promises 2000 lines of 6000 bytes, 12,000,000 in all, but only 100 follow.
    clipboard.Put(CF_DIB, PackDib({40, 2000, 2000, 1, 24}, std::vector<uint8_t>(100)));
    EXPECT_EQ(Pasted(), Image{});

    // Masks, then a colour table for shallow devices, then the pixels.
    const std::vector<uint8_t> masksTableAndPixel = {
        0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0,  // red, green, blue
        9, 9, 9,    0, 8, 8,    8, 0,                 // two colours
        1, 2, 3,    0,                                // one pixel
    };
    // The pixel lies 12 + 2 * 4 = 20 bytes after the header. Its bytes 1, 2, 3, 0 are read through
    // the masks as blue 1, green 2 and red 3. A reader that forgot the table would take 9, 9, 9
    // instead.
    clipboard.Put(CF_DIB, PackDib({40, 1, 1, 1, 32, BI_BITFIELDS, 0, 0, 0, 2}, masksTableAndPixel));
    EXPECT_EQ(Pasted(), (Image{1, 1, {RGB(3, 2, 1)}}));

    // Other programs fill the clipboard, and may give a header too short for its fields.
    for (const uint8_t size : {0, 4, 8, 11, 12, 13, 15, 16, 40}) {
        clipboard.Put(CF_DIB, SmallDib(size));
        // 12 bytes are the old core header. A longer one needs 16, where the bit count ends: 4
        // each for size, width and height, 2 each for planes and bit count. So 13 and 15 are
        // refused. `int{size}` prints a number, where a uint8_t would print a character.
        EXPECT_EQ(Pasted(), size == 12 || size >= 16 ? SmallDibPicture() : Image{}) << int{size};
    }
}

TEST(Clipboard, AFailedCopyLeavesItAsItWas) {
    const ScratchClipboard clipboard;
    Bitmap first = MakePicture(5, 5);
    Bitmap second = MakePicture(9, 9, {8});
    ASSERT_EQ(MV_CopyToClipboard(nullptr, &first), StatusOk);
    // The missing bitmap has to be noticed before ClipEmptyFirst empties anything, since the loop
    // below still expects `first`.
    EXPECT_EQ(MV_CopyToClipboardExt(nullptr, nullptr, ClipEmptyFirst), ErrNoBitmap);

    HWND holder = CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(holder));
    EXPECT_EQ(MV_CopyToClipboardExt(nullptr, &second, ClipDib | ClipBitmap | ClipPalette), ErrBadParameter);
    CloseClipboard();
    DestroyWindow(holder);

    for (int n = 1;; ++n) {
        const LeakCheck leaks;
        // Checks what the round before left behind. It comes before `failing`, so that the paste
        // is not hit by the failed allocation.
        EXPECT_EQ(Pasted(), ImageOf(first)) << n;
        const FailingAllocation failing(n);
        const int status = MV_CopyToClipboardExt(nullptr, &second, ClipEmptyFirst | ClipDib | ClipBitmap | ClipPalette);
        // The nth allocation fails until n exceeds the number the copy makes. That round succeeds
        // and ends the loop.
        ASSERT_EQ(status, failing.Fired() ? ErrNoMemory : StatusOk);
        if (status == StatusOk) break;
    }
}

TEST(Capture, SeesWhatWasPaintedInAWindow) {
    Bitmap picture = MakePicture(27, 21, {24, OrderRgb});
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 50, 40, 40, nullptr, nullptr,
                                  nullptr, nullptr);
    // Lets the window paint itself first, or its own WM_PAINT could wipe out the picture later.
    PumpMessages();
    HDC dc = GetDC(window);
    EXPECT_EQ(MV_PaintDevice(nullptr, dc, &picture, nullptr, 0, 0), StatusOk);
    ReleaseDC(window, dc);
    PumpMessages();

    const Screen screen;
    // The window stands at (100, 50) and the picture is 27 by 21, hence 127 and 71.
    const RECT area = {100, 50, 127, 71};
    Bitmap captured;
    EXPECT_EQ(MV_ScreenCaptureBitmap(screen.dc, &captured, &area), StatusOk);
    DestroyWindow(window);
    EXPECT_EQ(ImageOf(captured), ImageOf(picture));

    // No width, no height, and a width of 4,294,967,295, which overflows a LONG.
    for (const RECT& bad : {RECT{5, 5, 5, 9}, {5, 5, 9, 5}, {INT_MIN, 0, INT_MAX, 1}}) {
        EXPECT_EQ(MV_ScreenCaptureBitmap(screen.dc, &captured, &bad), ErrBadParameter);
    }
    EXPECT_EQ(MV_ScreenCaptureBitmap(screen.dc, &captured, nullptr), ErrBadParameter);
}

// Each call that makes GDI objects, failing at its nth allocation for n = 1, 2, ... until it succeeds.
TEST(Gdi, AFailedCallGivesBackWhatItTook) {
    const Screen screen;
    const Canvas page(60, 60);
    const RECT area = {0, 0, 60, 60};
    for (const Layout& layout : {Layout{1}, {8}, {16}, {24, OrderRgb, ViewTopDown}}) {
        Bitmap picture = MakePicture(27, 21, layout);
        HBITMAP ddb = MV_ConvertToDDB(screen.dc, &picture);
        const ScratchClipboard clipboard;
        ASSERT_EQ(MV_CopyToClipboard(nullptr, &picture), StatusOk);
        // Each entry returns whether the call succeeded and frees what it made, so that anything
        // left over was left by the call itself.
        const std::pair<const char*, std::function<bool()>> kCalls[] = {
            {"MV_ConvertToDDB",
             [&] {
                 HBITMAP made = MV_ConvertToDDB(screen.dc, &picture);
                 return made && DeleteObject(made);
             }},
            {"MV_ConvertFromDDB",
             [&] {
                 Bitmap made;
                 return MV_ConvertFromDDB(screen.dc, &made, ddb, nullptr) == StatusOk;
             }},
            {"MV_ScreenCaptureBitmap",
             [&] {
                 Bitmap made;
                 return MV_ScreenCaptureBitmap(screen.dc, &made, &area) == StatusOk;
             }},
            {"MV_CreateMivoDC",
             [&] {
                 HDC made = MV_CreateMivoDC(&picture);
                 return made && MV_DeleteMivoDC(made);
             }},
            {"MV_CreatePaintPalette",
             [&] {
                 HPALETTE made = MV_CreatePaintPalette(page, &picture);
                 // Beyond 8 bits null counts as success. The loop then ends at n = 1, and
                 // ASSERT_NE demands that no allocation was failed on the way.
                 return made ? DeleteObject(made) : layout.bits > 8;
             }},
            {"MV_PrintBitmapExt", [&] { return !!MV_PrintBitmapExt(page, &picture, 1, 1, 40, 30, FALSE); }},
            {"MV_PrintBitmapFast", [&] { return !!MV_PrintBitmapFast(page, &picture, 1, 1, 40, 30, FALSE); }},
            {"MV_PaintDCEffect",
             [&] {
                 return MV_PaintDCEffect(page, &picture, nullptr, nullptr, &area, nullptr, SRCCOPY,
                                         PaintEffectSpiralOut) == StatusOk;
             }},
            {"MV_CopyFromClipboard",
             [&] {
                 Bitmap made;
                 return MV_CopyFromClipboard(nullptr, &made) == StatusOk;
             }},
        };
        for (const auto& [name, call] : kCalls) {
            for (int n = 1;; ++n) {
                const LeakCheck leaks;
                const FailingAllocation failing(n);
                const bool succeeded = call();
                // Success and a failed allocation must exclude each other: with three allocations,
                // n = 1, 2 and 3 have to fail and n = 4 has to succeed.
                ASSERT_NE(succeeded, failing.Fired()) << name << " at allocation " << n << ", " << layout;
                if (succeeded) break;
            }
        }
        DeleteObject(ddb);
    }
}

TEST(BitmapDc, DrawsStraightIntoThePicture) {
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(27, 21, layout);
        Image expected = ImageOf(picture);
        const ProgressLog stopsAnything(0);
        HDC dc = MV_CreateMivoDC(&picture);
        ASSERT_TRUE(dc) << layout;
        EXPECT_EQ(ReadDevice(dc, {0, 0, 27, 21}), expected) << layout;
        for (int x = 0; x < 27; ++x) SetPixel(dc, x, 0, expected.At(x, 0) = expected.At(x, 2));
        // Taken while the DC lives. Once that is deleted, type 0 shows that the handle of its
        // bitmap is no longer valid.
        HGDIOBJ section = GetCurrentObject(dc, OBJ_BITMAP);
        EXPECT_TRUE(MV_DeleteMivoDC(dc));
        EXPECT_EQ(GetObjectType(section), 0);
        EXPECT_EQ(ImageOf(picture), expected) << layout;
    }
    Bitmap empty;
    EXPECT_FALSE(MV_CreateMivoDC(&empty));
    EXPECT_FALSE(MV_DeleteMivoDC(nullptr));
}

TEST(BitmapDc, NeverSpoilsThePictureWhateverItsStorage) {
    for (int n = 1; n <= 4; ++n) {
        Bitmap picture = MakePicture(27, 21, {24, OrderRgb, ViewTopDown});
        const Image expected = ImageOf(picture);
        {
            const FailingAllocation failing(n);
            HDC dc = MV_CreateMivoDC(&picture);
            // There is no DC exactly when an allocation failed or the system is Win32s. In both
            // cases the picture must be as it was.
            EXPECT_EQ(!dc, failing.Fired() || OnWin32s());
            MV_DeleteMivoDC(dc);
        }
        EXPECT_EQ(ImageOf(picture), expected) << n;
    }
}

}  // namespace
}  // namespace mivo::test
