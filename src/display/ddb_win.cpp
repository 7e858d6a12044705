// Device-dependent bitmaps, in and out, and screen capture.
#include <cstdlib>

#include "display/gdi_win.h"

namespace mivo {
namespace {

// Makes a bitmap like the device's, and lets `draw` fill it through a memory device context.
OwnedDdb DrawNewDdb(HDC device, int width, int height, FunctionRef<void(HDC)> draw) {
    const OwnedDc memory(CreateCompatibleDC(device));
    Require(memory != nullptr, ErrBadParameter);
    // Made to match the device and not the memory context, which starts out with a monochrome
    // bitmap and would yield another of that kind.
    OwnedDdb ddb(CreateCompatibleBitmap(device, width, height));
    Require(ddb != nullptr, ErrNoMemory);
    HGDIOBJ before = SelectObject(memory.get(), ddb.get());
    // Declared last and so run first, also when `draw` throws. GDI does not delete a bitmap that
    // is still selected, and GetDIBits must not be given one.
    const ScopeExit deselect([&] { SelectObject(memory.get(), before); });
    draw(memory.get());
    return ddb;
}

OwnedGlobal ReadAsDib(HDC dc, HBITMAP ddb, HPALETTE palette) {
    BITMAP description;
    Require(ddb && GetObjectA(ddb, sizeof description, &description) == sizeof description, ErrBadParameter);
    // Planes and bits per pixel multiply: four planes of 1 bit and one plane of 4 bits both give 4
    // bits, and so 16 colours. Anything above 8 bits is read as 24, which needs no colour table.
    const int rawBits = description.bmPlanes * description.bmBitsPixel;
    const int bits = rawBits <= 8 ? DepthForColors(1 << rawBits) : 24;
    OwnedGlobal dib = CreatePackedDib(DibHeader(description.bmWidth, description.bmHeight, bits));

    // Must be in place before GetDIBits, which turns the bitmap's palette indices into colours
    // through the palette selected in dc.
    const SelectedPalette selected(dc, palette);
    const LockedGlobal block(dib.get());
    uint8_t* start = block.Bytes().data();
    // GetDIBits writes the colour table behind the header at `start`, and the pixels at the offset
    // where a full table of this depth ends.
    const int lines = GetDIBits(dc, ddb, 0, description.bmHeight, start + DibPixelsOffset(bits),
                                reinterpret_cast<BITMAPINFO*>(start), DIB_RGB_COLORS);
    Require(lines > 0, ErrBadParameter);
    reinterpret_cast<BITMAPINFOHEADER*>(start)->biClrUsed = 0;  // the pixels follow a full table, whatever GDI says
    return dib;
}

void CaptureArea(HDC dc, BitmapRecord& bitmap, const RECT& area) {
    const int width = CheckedSize(WidthOf(area), ErrBadParameter);
    const int height = CheckedSize(std::abs(HeightOf(area)), ErrBadParameter);
    Require(width > 0 && height > 0, ErrBadParameter);
    const OwnedDdb ddb = DrawNewDdb(dc, width, height, [&](HDC memory) {
        Require(BitBlt(memory, 0, 0, width, height, dc, area.left, area.top, SRCCOPY), ErrBadParameter);
    });
    // By now the new bitmap is no longer selected, as GetDIBits requires. The temporary copy of
    // the system palette lives until the call returns.
    ConvertFromDdb(dc, bitmap, ddb.get(), CopySystemPalette().get());
}

}  // namespace

OwnedDdb ConvertToDdb(HDC dc, BitmapRecord& bitmap) {
    const unsigned mode = WithBits(DisplayMode(), DispDitheredPaint | DispIndexedPaint, DispDitheredPaint);
    const OwnedPalette palette = CreatePaintPalette(bitmap, ChoosePaintDepth(dc, bitmap, mode));
    return DrawNewDdb(dc, bitmap.Width, bitmap.Height, [&](HDC memory) {
        const SelectedPalette selected(memory, palette.get());
        // The depth is chosen again for the memory context, which now holds the new bitmap and the
        // palette. Both choices use the same mode, so that the palette and the painting go
        // together.
        Painter(bitmap, ChoosePaintDepth(memory, bitmap, mode), {BoundsOf(bitmap)}).Paint(DeviceSink{memory});
    });
}

void ConvertFromDdb(HDC dc, BitmapRecord& bitmap, HBITMAP ddb, HPALETTE palette) {
    OwnedGlobal dib = ReadAsDib(dc, ddb, palette);
    ChangeFromDib(bitmap, dib.get());
    // Released only after ChangeFromDib has succeeded; if it throws, the owner frees the block.
    std::ignore = dib.release();
}

}  // namespace mivo

using namespace mivo;

HBITMAP MV_API MV_ConvertToDDB(HDC dc, BitmapRecord* bitmap) {
    return GuardOr<HBITMAP>(nullptr, [&] {
        BitmapRecord& picture = Allocated(bitmap);
        // Without a device context the screen's is borrowed for the length of the call. The caller
        // owns the bitmap that comes back.
        return (dc ? ConvertToDdb(dc, picture) : ConvertToDdb(WindowDc(), picture)).release();
    });
}

HBITMAP MV_API MV_ChangeToDDB(HDC dc, BitmapRecord* bitmap) {
    HBITMAP ddb = MV_ConvertToDDB(dc, bitmap);
    // The record is emptied only once its replacement exists, so a failed conversion costs the
    // caller nothing.
    if (ddb) FreeBitmap(*bitmap);
    return ddb;
}

int MV_API MV_ConvertFromDDB(HDC dc, BitmapRecord* bitmap, HBITMAP ddb, HPALETTE palette) {
    return Guard([&] { ConvertFromDdb(dc, Required(bitmap), ddb, palette); });
}

int MV_API MV_ChangeFromDDB(HDC dc, BitmapRecord* bitmap, HBITMAP ddb, HPALETTE palette) {
    return Guard([&] {
        ConvertFromDdb(dc, Required(bitmap), ddb, palette);
        // Reached only when the conversion succeeded; after a failure both handles still belong to
        // the caller.
        DeleteObject(ddb);
        if (palette) DeleteObject(palette);
    });
}

int MV_API MV_ScreenCaptureBitmap(HDC dc, BitmapRecord* bitmap, const RECT* area) {
    return Guard([&] { CaptureArea(dc, Required(bitmap), Required(area)); });
}
