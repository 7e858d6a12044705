/*
 * Keeps one set of display mode bits and turns it, with a device's colour depth and a bitmap, into
 * a way to paint: rows as they are, widened to 24 bits, or reduced to a fixed palette. The
 * exported switches change the bits through MV_SetDisplayMode. ChoosePaintDepth puts the mode it
 * was given into its result, so that the later steps of a paint need not read the shared bits
 * again. CreatePaintPalette expects the depth chosen for the same bitmap.
 */
#include "display/mode.h"

#include <algorithm>

namespace mivo {
namespace {

unsigned displayModeFlags = DispIndexedPaint | DispDitheredPaint;

// A metafile may be played anywhere, so it is given every colour.
int RawDepth(HDC dc) {
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) return 24;
    return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
}

// Compares just as many entries as the bitmap's active palette yields, so a short palette that
// matches the start of the fixed one does not count as straying.
bool StraysFromFixedPalette(const BitmapRecord& bitmap) {
    Palette colors;
    const PaletteView fixed = FixedPalette(bitmap.BitsPerPixel);
    const int count = PaletteToRgbQuads(ActivePalette(bitmap), std::span(colors).first(fixed.size()));
    return !SameEntries(PaletteView(colors).first(count), fixed.first(count));
}

bool NeedsReduction(const BitmapRecord& bitmap, int deviceBits, unsigned mode) {
    const int bits = bitmap.BitsPerPixel;
    if (!(mode & DispDitheredPaint) || !IsDepth(bits) || !IsPaletteDepth(deviceBits)) return false;
    if (bits > deviceBits) return true;
    // An 8-bit device can realise the bitmap's own palette; a 4-bit one has only its sixteen colours.
    if (deviceBits == 8 && !(mode & DispFixedPaletteOnly)) return false;
    // With an 8-bit device this point is reached only under DispFixedPaletteOnly, so a 4-bit
    // bitmap is reduced there. A 1-bit bitmap on a 4-bit device keeps its rows.
    if (bits < deviceBits) return deviceBits == 8;
    return bits != 1 && StraysFromFixedPalette(bitmap);
}

OwnedPalette CreateFixedPaletteForBits(int bits) {
    const PaletteView colors = FixedPalette(bits);
    return colors.empty() ? nullptr : CreatePaletteFromRgbQuads(colors);
}

// Returns the former state as 1 or 0, since MV_SetDisplayMode hands back the bits from before the
// change.
int SwitchMode(DisplayModeFlag bit, int enable) {
    return (MV_SetDisplayMode(bit, enable ? bit : 0) & bit) != 0;
}

}  // namespace

unsigned DisplayMode() {
    return displayModeFlags;
}

PaintDepth ChoosePaintDepth(int rawBits, const BitmapRecord& bitmap, unsigned mode) {
    // Rounds down to a depth that the painter handles: 2 raw bits count as 1, 6 as 4, and 16 or
    // more as 24.
    const int deviceBits = rawBits < 4 ? 1 : rawBits < 8 ? 4 : rawBits < 16 ? 8 : 24;
    if (NeedsReduction(bitmap, deviceBits, mode)) return {deviceBits, PaintMethod::Reduce, mode};
    const bool widen = bitmap.BitsPerPixel == 16 || bitmap.BitsPerPixel == 32;
    return {deviceBits, widen ? PaintMethod::Widen : PaintMethod::Direct, mode};
}

PaintDepth ChoosePaintDepth(HDC dc, const BitmapRecord& bitmap, unsigned mode) {
    return ChoosePaintDepth(RawDepth(dc), bitmap, mode);
}

OwnedPalette CreatePaintPalette(const BitmapRecord& bitmap, const PaintDepth& depth) {
    if (depth.method == PaintMethod::Reduce) return CreateFixedPaletteForBits(depth.deviceBits);
    return bitmap.BitsPerPixel <= 8 ? DuplicatePalette(ActivePalette(bitmap)) : nullptr;
}

OwnedPalette CopySystemPalette() {
    const WindowDc screen;
    if (!HasPalette(screen)) return nullptr;
    Palette colors;
    // A device that reports no palette entries still gives one here, and one that reports too many
    // is cut to what the array holds.
    const auto used = std::span(colors).first(std::clamp(GetDeviceCaps(screen, SIZEPALETTE), 1, kMaxColors));
    ReadSystemPalette(screen, 0, used);
    return CreatePaletteFromRgbQuads(used);
}

}  // namespace mivo

using namespace mivo;

unsigned MV_API MV_SetDisplayMode(unsigned mask, unsigned values) {
    // Reserved bits are taken out of the mask, so they keep their value whatever the caller
    // passes; bits of `values` outside the mask are ignored.
    return std::exchange(displayModeFlags, WithBits(displayModeFlags, mask & ~DispReserved, values));
}

unsigned MV_API MV_GetDisplayMode() {
    return DisplayMode();
}

int MV_API MV_EnableOrderedDither(int enable) {
    return SwitchMode(DispOrderedDither, enable);
}

int MV_API MV_EnableFastPaint(int enable) {
    return SwitchMode(DispFastPaint, enable);
}

int MV_API MV_EnableIndexedPaint(int enable) {
    return SwitchMode(DispIndexedPaint, enable);
}

int MV_API MV_EnableDitheredPaint(int enable) {
    return SwitchMode(DispDitheredPaint, enable);
}

HPALETTE MV_API MV_CreatePaintPalette(HDC dc, const BitmapRecord* bitmap) {
    return GuardOr<HPALETTE>(nullptr, [&] {
        const PaintDepth depth = ChoosePaintDepth(dc, Required(bitmap));
        return CreatePaintPalette(*bitmap, depth).release();
    });
}

HPALETTE MV_API MV_CreateScreenPalette() {
    return GuardOr<HPALETTE>(nullptr, [] { return CreateFixedPaletteForBits(RawDepth(WindowDc())).release(); });
}
