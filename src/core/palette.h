// Palettes, as arrays of entries and as the GDI handles in a record.
#pragma once

#include <array>
#include <span>

#include "core/pixels.h"
#include "core/scope.h"

namespace mivo {

inline constexpr int kMaxColors = 256;

// Always full size, so that no pixel can index past it. Entries that are not in use are zero.
using Palette = std::array<RGBQUAD, kMaxColors>;
using PaletteView = std::span<const RGBQUAD>;
using OwnedPalette = UniqueHandle<HPALETTE, DeleteObject>;

// 2, 16 or 256; 0 for the depths that have no palette.
constexpr int ColorsAtDepth(int bits) {
    return IsPaletteDepth(bits) ? 1 << bits : 0;
}

// The smallest depth that can index this many colours.
constexpr int DepthForColors(int colors) {
    return colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
}

// ---- Arrays of entries ----

// Black and white, the 16 Windows colours, or the 3-3-2 cube; nothing above 8 bits.
PaletteView FixedPalette(int bits);

// The 256 levels from black to white.
PaletteView GreyRamp();

// At most the first 256 entries, the rest zero.
Palette ToPalette(PaletteView entries);

// Byte for byte, the reserved bytes included.
bool SameEntries(PaletteView a, PaletteView b);

bool IsGreyColorTable(PaletteView entries);

// The entry at the least distance from the colour; -1 when there are none.
int FindNearestPaletteIndex(PaletteView palette, Rgb color);

// ---- Handles. The makers throw ErrNoMemory. ----

// Whether the reserved bytes of the entries stand for GDI's entry flags, or are taken and given as 0.
enum class EntryFlags { Drop, Keep };

OwnedPalette CreatePaletteFromRgbQuads(PaletteView entries, EntryFlags flags = EntryFlags::Drop);

// 2^bits levels in steps of 256 / 2^bits, so only the 8-bit one reaches white. BitsGrey stands for 8 bits, and
// another depth without a palette gives ErrBitsPerPixel.
OwnedPalette CreateGreyPalette(int bits);

// Null for a null handle.
OwnedPalette DuplicatePalette(HPALETTE palette);

int GetPaletteEntryCount(HPALETTE palette);

// Reads up to 256 entries from `first` on, and returns how many there were.
int PaletteToRgbQuads(HPALETTE palette, std::span<RGBQUAD> entries, EntryFlags flags = EntryFlags::Drop, int first = 0);

// ---- A record's palette ----

inline HPALETTE ActivePalette(const BitmapRecord& bitmap) {
    return bitmap.Flags & BmpFlagFixedPalette ? bitmap.SecondPaletteHandle : bitmap.PaletteHandle;
}

// The entries that the palette has. A file's palette may have fewer than its depth can index.
int ColorCount(const BitmapRecord& bitmap);

// ErrNoBitmap for a bitmap of up to 8 bits whose active handle is missing or too short.
inline void RequirePalette(const BitmapRecord& bitmap) {
    Require(GetPaletteEntryCount(ActivePalette(bitmap)) >= ColorCount(bitmap), ErrNoBitmap);
}

// The colours that the bitmap's indices stand for: those of the active handle, or without one those of the slots.
Palette ColorsOf(const BitmapRecord& bitmap, EntryFlags flags = EntryFlags::Drop);

enum class GreyRampKind { NotGrey, Rising, Falling, Uneven };
GreyRampKind GetGreyRampKind(const BitmapRecord& bitmap);

void SetIdentityIndexTable(BitmapRecord& bitmap);

// Puts the active handle's colours into the slots. False when the bitmap has no such handle.
bool RestorePaletteEntries(BitmapRecord& bitmap);

// Make a palette the active one, deleting the handle that it displaces, and leave identity indices in the slots.
void UsePalette(BitmapRecord& bitmap, OwnedPalette palette);
void UseFixedPalette(BitmapRecord& bitmap);

void DeletePalettes(BitmapRecord& bitmap);

}  // namespace mivo
