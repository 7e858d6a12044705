/*
 * Builds, compares, searches and converts colour tables, and keeps a bitmap record's palette state
 * consistent. Colours pass between RGBQUAD arrays and GDI palettes through
 * CreatePaletteFromRgbQuads and PaletteToRgbQuads. A record has two palette handles, and
 * BmpFlagFixedPalette decides which is active; its slots hold either colours or plain indices, as
 * BmpFlagIdentityIndices tells. Handle, flags and slots therefore have to change together, which
 * is the work of UsePalette, UseFixedPalette and ReplaceColors. The exported functions at the end
 * check their arguments before they reach these helpers.
 */
#include "core/palette.h"

#include <algorithm>

#include "core/bitmap.h"

namespace mivo {
namespace {

constexpr std::array kFixedPaletteMono = {ToQuad(kBlack), ToQuad(kWhite)};

constexpr auto kFixedPalette16 = [] {
    std::array<RGBQUAD, 16> palette{};
    for (int i = 0; i < 16; ++i) {
        // The low three bits of the index switch on red, green and blue, at 128 below index 8 and
        // at 255 from there on: index 1 is dark red, index 12 bright blue.
        const auto channel = [i](int bit) -> uint8_t { return i & bit ? (i < 8 ? 128 : 255) : 0; };
        palette[i] = ToQuad({channel(1), channel(2), channel(4)});
    }
    // The rule above would make index 8 a second black, so it becomes the light grey, next to the
    // 128 grey of index 7.
    palette[8] = ToQuad(Grey(192));
    return palette;
}();

constexpr Palette kFixedPalette332 = [] {
    // Adding half the steps rounds to the nearest level. Index 37 has red step 1 of 7, green step
    // 1 of 7 and blue step 1 of 3, which gives 36, 36 and 85.
    const auto level = [](int step, int steps) { return static_cast<uint8_t>((255 * step + steps / 2) / steps); };
    Palette palette{};
    for (int i = 0; i < kMaxColors; ++i) palette[i] = ToQuad({level(i >> 5, 7), level(i >> 2 & 7, 7), level(i & 3, 3)});
    return palette;
}();

constexpr Palette kGreyRamp = [] {
    Palette palette{};
    for (int i = 0; i < kMaxColors; ++i) palette[i] = ToQuad(Grey(i));
    return palette;
}();

// Which channels outweigh which. Of two entries that are equally near, one of the colour's own class keeps its hue.
int ChannelOrderClass(Rgb color) {
    // The comparisons are strict, so a grey falls in class 0. Green cannot be both least and
    // greatest, so the three numbers add up without clashing.
    return (color.blue > color.red ? 4 : 0) + (color.green < std::min(color.red, color.blue) ? 2 : 0) +
           (color.green > std::max(color.red, color.blue) ? 1 : 0);
}

int SquaredDistance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

int ScanForNearest(PaletteView palette, Rgb color) {
    const int colorClass = ChannelOrderClass(color);
    int best = -1;
    int bestDistance = INT_MAX;
    // An exact match ends the scan. On a tie a later entry wins only if it shares the colour's
    // class: for (100, 100, 120) the entries (100, 100, 100) and (100, 100, 140) are both 400
    // away, and the second is taken because its blue also exceeds its red.
    for (int i = 0; i < std::ssize(palette) && bestDistance > 0; ++i) {
        const Rgb entry = ToRgb(palette[i]);
        const int distance = SquaredDistance(entry, color);
        if (distance < bestDistance || (distance == bestDistance && ChannelOrderClass(entry) == colorClass)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

OwnedPalette CreateFromLogical(LOGPALETTE& logical, size_t count) {
    constexpr WORD kPaletteVersion = 0x300;
    logical.palVersion = kPaletteVersion;
    logical.palNumEntries = static_cast<WORD>(count);
    OwnedPalette palette(CreatePalette(&logical));
    Require(palette != nullptr, ErrNoMemory);
    return palette;
}

// Makes a palette of `count` entries, which `fill` writes.
template <class FillEntries>
OwnedPalette BuildPalette(size_t count, FillEntries fill) {
    // LOGPALETTE already contains one entry, so the block has room for one more than `count`. It
    // is only needed until CreatePalette returns, as GDI keeps its own copy.
    Bytes block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    fill(reinterpret_cast<PALETTEENTRY*>(block.data() + offsetof(LOGPALETTE, palPalEntry)));
    return CreateFromLogical(*reinterpret_cast<LOGPALETTE*>(block.data()), count);
}

void ReplaceHandle(HPALETTE& field, OwnedPalette palette) {
    // The field already holds the new handle when the old one is deleted at the end of the scope.
    // Passing null just clears the field.
    const OwnedPalette displaced(std::exchange(field, palette.release()));
}

void ReplaceColors(BitmapRecord& bitmap, PaletteView colors) {
    // Creating the palette may throw, so it comes before any change to the record.
    OwnedPalette palette = CreatePaletteFromRgbQuads(colors, EntryFlags::Keep);
    // The comparison includes the reserved bytes and the length, so a shortened palette or one
    // with entry flags does not count as fixed.
    const bool fixed = SameEntries(colors, FixedPalette(bitmap.BitsPerPixel));
    DeletePalettes(bitmap);
    (fixed ? bitmap.SecondPaletteHandle : bitmap.PaletteHandle) = palette.release();
    SetFlag(bitmap, BmpFlagFixedPalette, fixed);
    SetFlag(bitmap, BmpFlagFilePalette, !fixed);
    SetIdentityIndexTable(bitmap);

    // This reads the active palette, so the handle and BmpFlagFixedPalette must be in place by
    // now. A falling or uneven ramp, and a rising one that is fixed, leave the grey flag as it
    // was.
    const GreyRampKind ramp = GetGreyRampKind(bitmap);
    if (ramp == GreyRampKind::Rising && !fixed) SetFlag(bitmap, BmpFlagGreyPalette, true);
    if (ramp == GreyRampKind::NotGrey) SetFlag(bitmap, BmpFlagGreyPalette, false);
}

}  // namespace

// The views point at constants with static lifetime, so callers may keep them.
PaletteView FixedPalette(int bits) {
    if (bits < 2) return kFixedPaletteMono;
    if (bits <= 4) return kFixedPalette16;
    return bits <= 8 ? PaletteView(kFixedPalette332) : PaletteView();
}

PaletteView GreyRamp() {
    return kGreyRamp;
}

Palette ToPalette(PaletteView entries) {
    Palette palette{};
    std::copy_n(entries.begin(), std::min(entries.size(), palette.size()), palette.begin());
    return palette;
}

bool SameEntries(PaletteView a, PaletteView b) {
    // The test for empty keeps null pointers away from memcmp.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

bool IsGreyColorTable(PaletteView entries) {
    // Reserved bytes are ignored, and an empty table counts as grey, so callers that care must
    // check the size first.
    return std::ranges::all_of(entries, [](RGBQUAD entry) { return ToRgb(entry) == Grey(entry.rgbRed); });
}

int FindNearestPaletteIndex(PaletteView palette, Rgb color) {
    if (palette.empty()) return -1;
    // Black and white go to the ends of the palette when they are there, where raster operations expect them.
    const int last = static_cast<int>(palette.size()) - 1;
    const bool atFront = ToRgb(palette.front()) == color;
    const bool atBack = ToRgb(palette.back()) == color;
    // The scan would stop at the first exact match. With white at entries 3 and 255 of a full
    // palette, this returns 255 instead. If both ends match, black takes the front and white the
    // back.
    if (color == kBlack && (atFront || atBack)) return atFront ? 0 : last;
    if (color == kWhite && (atFront || atBack)) return atBack ? last : 0;
    return ScanForNearest(palette, color);
}

OwnedPalette CreatePaletteFromRgbQuads(PaletteView entries, EntryFlags flags) {
    return BuildPalette(entries.size(), [&](PALETTEENTRY* out) {
        // The entries are converted one by one because RGBQUAD starts with blue and PALETTEENTRY
        // with red.
        std::ranges::transform(entries, out, [&](RGBQUAD entry) -> PALETTEENTRY {
            return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue,
                    flags == EntryFlags::Keep ? entry.rgbReserved : BYTE{}};
        });
    });
}

OwnedPalette CreateGreyPalette(int bits) {
    const int count = ColorsAtDepth(bits == BitsGrey ? 8 : bits);
    Require(count > 0, ErrBitsPerPixel);
    Palette levels{};
    // At 4 bits the levels run 0, 16, up to 240, and at 1 bit they are 0 and 128. GetGreyRampKind
    // expects steps of 17 and 255 there, so it calls both Uneven; only the 8-bit palette is
    // Rising.
    for (int i = 0; i < count; ++i) levels[i] = ToQuad(Grey(i * (kMaxColors / count)));
    return CreatePaletteFromRgbQuads(PaletteView(levels).first(count));
}

OwnedPalette DuplicatePalette(HPALETTE palette) {
    const int count = GetPaletteEntryCount(palette);
    if (count == 0) return nullptr;
    // Entries are copied in GDI's own form, so their flags survive.
    return BuildPalette(count, [&](PALETTEENTRY* out) { GetPaletteEntries(palette, 0, count, out); });
}

int GetPaletteEntryCount(HPALETTE palette) {
    // Given no buffer, GetPaletteEntries returns the size of the palette.
    return palette ? static_cast<int>(GetPaletteEntries(palette, 0, 0, nullptr)) : 0;
}

int PaletteToRgbQuads(HPALETTE palette, std::span<RGBQUAD> entries, EntryFlags flags, int first) {
    std::array<PALETTEENTRY, kMaxColors> read;
    const UINT wanted = static_cast<UINT>(std::min(entries.size(), read.size()));
    const int count = palette && wanted ? static_cast<int>(GetPaletteEntries(palette, first, wanted, read.data())) : 0;
    // Only the entries that GDI delivered are written; the rest of the caller's span keeps its
    // contents, so the returned count matters.
    std::transform(read.begin(), read.begin() + count, entries.begin(), [&](PALETTEENTRY entry) -> RGBQUAD {
        return {entry.peBlue, entry.peGreen, entry.peRed, flags == EntryFlags::Keep ? entry.peFlags : BYTE{}};
    });
    return count;
}

int ColorCount(const BitmapRecord& bitmap) {
    // A record's count is held to what its depth can index: 300 at 4 bits becomes 16, a negative
    // count 0, and a depth without a palette gives 0. Callers use the result to size spans over
    // 256 entries.
    return std::clamp(bitmap.ColourCount, 0, ColorsAtDepth(bitmap.BitsPerPixel));
}

Palette ColorsOf(const BitmapRecord& bitmap, EntryFlags flags) {
    Palette colors{};
    const auto used = std::span(colors).first(ColorCount(bitmap));
    if (ActivePalette(bitmap)) {
        PaletteToRgbQuads(ActivePalette(bitmap), used, flags);
    } else if (!(bitmap.Flags & BmpFlagIdentityIndices)) {
        std::copy_n(bitmap.PaletteSlots, used.size(), used.begin());
    }
    return colors;
}

GreyRampKind GetGreyRampKind(const BitmapRecord& bitmap) {
    Palette colors;
    const int count = ColorCount(bitmap);
    const auto entries = std::span(colors).first(count);
    // The order matters: at least two colours are needed for the division by count - 1 below, and
    // the entries have no values until the read has delivered all of them.
    if (count < 2 || PaletteToRgbQuads(ActivePalette(bitmap), entries) < count || !IsGreyColorTable(entries)) {
        return GreyRampKind::NotGrey;
    }
    const bool rising = entries[0].rgbRed == 0;
    for (int i = 0; i < count; ++i) {
        // Sixteen colours give steps of 255 / 15 = 17, so a rising ramp is 0, 17, 34 up to 255.
        // The first entry alone decides the direction, and a falling ramp is checked against 255
        // minus the same level.
        const int level = i * (255 / (count - 1));
        if (entries[i].rgbRed != (rising ? level : 255 - level)) return GreyRampKind::Uneven;
    }
    return rising ? GreyRampKind::Rising : GreyRampKind::Falling;
}

void SetIdentityIndexTable(BitmapRecord& bitmap) {
    // The index goes into the first byte of the slot, where a colour would have its blue. This
    // overwrites whatever colours the slots held.
    for (int i = 0; i < kMaxColors; ++i) bitmap.PaletteSlots[i] = {static_cast<BYTE>(i), 0, 0, 0};
    SetFlag(bitmap, BmpFlagIdentityIndices, true);
}

bool RestorePaletteEntries(BitmapRecord& bitmap) {
    if (!IsPaletteDepth(bitmap.BitsPerPixel) || !ActivePalette(bitmap)) return false;
    // All 256 slots are written, those past the colour count with zeros. The flag must be cleared
    // with them, or ColorsOf would take the slots for indices.
    std::ranges::copy(ColorsOf(bitmap, EntryFlags::Keep), bitmap.PaletteSlots);
    SetFlag(bitmap, BmpFlagIdentityIndices, false);
    return true;
}

void UsePalette(BitmapRecord& bitmap, OwnedPalette palette) {
    // Only this handle is replaced. SecondPaletteHandle keeps its palette but is inactive once the
    // flag is cleared; UseFixedPalette does the reverse. Neither touches the file or grey flags,
    // as ReplaceColors does.
    ReplaceHandle(bitmap.PaletteHandle, std::move(palette));
    SetFlag(bitmap, BmpFlagFixedPalette, false);
    SetIdentityIndexTable(bitmap);
}

void UseFixedPalette(BitmapRecord& bitmap) {
    // The new palette is made before the record changes, so a failure leaves the old one in use.
    ReplaceHandle(bitmap.SecondPaletteHandle, CreatePaletteFromRgbQuads(FixedPalette(bitmap.BitsPerPixel)));
    SetFlag(bitmap, BmpFlagFixedPalette, true);
    SetIdentityIndexTable(bitmap);
}

// The flags and slots stay as they are, so a caller that goes on using the bitmap has to set them
// itself.
void DeletePalettes(BitmapRecord& bitmap) {
    ReplaceHandle(bitmap.SecondPaletteHandle, nullptr);
    ReplaceHandle(bitmap.PaletteHandle, nullptr);
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_GetFixedPalette(RGBQUAD* colours, int bits) {
    if (!colours || !(bits == BitsGrey || IsPaletteDepth(bits))) return ErrBadParameter;
    // No length is passed: the caller's array must hold 2, 16 or 256 entries for the depth, and
    // 256 for BitsGrey.
    std::ranges::copy(bits == BitsGrey ? GreyRamp() : FixedPalette(bits), colours);
    return StatusOk;
}

int MV_API MV_GetBitmapColors(const BitmapRecord* bitmap, int first, int count, RGBQUAD* colours) {
    return Guard([&] {
        HPALETTE palette = ActivePalette(Required(bitmap, ErrNoBitmap));
        // Subtracting `first` rather than adding it to `count` avoids overflow. With 16 entries
        // and first 10, a count of 6 passes and 7 does not. A bitmap without an active palette has
        // 0 entries and is refused.
        Require(colours && first >= 0 && count > 0 && count <= GetPaletteEntryCount(palette) - first, ErrBadParameter);
        Require(PaletteToRgbQuads(palette, std::span(colours, count), EntryFlags::Keep, first) == count,
                ErrBadParameter);
    });
}

int MV_API MV_PutBitmapColors(BitmapRecord* bitmap, int first, int count, const RGBQUAD* colours) {
    return Guard([&] {
        const int total = ColorCount(Allocated(bitmap));
        Require(colours && total > 0 && first >= 0 && count >= 0 && count <= total - first, ErrBadParameter);
        // GDI palettes are replaced whole here, so the present colours are read first and those
        // outside the given range carry over, with their reserved bytes.
        Palette palette = ColorsOf(*bitmap, EntryFlags::Keep);
        std::copy_n(colours, count, palette.begin() + first);
        ReplaceColors(*bitmap, PaletteView(palette).first(total));
    });
}

HPALETTE MV_API MV_DupPalette(HPALETTE palette) {
    // The caller owns the returned handle and must delete it. Null comes back for a null or empty
    // palette and also when creation fails.
    return GuardOr<HPALETTE>(nullptr, [&] { return DuplicatePalette(palette).release(); });
}

void MV_API MV_SetGrayFixedPalette(int /*flag*/) {}
