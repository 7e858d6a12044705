/*
 * Applies a change of colour to a whole bitmap, through the palette where there is one and through
 * the pixels otherwise. The change sees only runs of three-byte pixels and their channel order;
 * RecolorPalette passes it single entries, and RecolorRows whole rows, which RecolorRow unpacks
 * and packs again at depths other than 24 bits.
 */
#include "processing/recolor.h"

#include "processing/work_lines.h"

namespace mivo {
namespace {

// The pixels keep their indices, so the work depends on the number of colours and not on the size
// of the picture.
void RecolorPalette(BitmapRecord& bitmap, ColorChange change, EntryFlags flags, int firstPercent) {
    RequirePalette(bitmap);
    Progress progress(1, firstPercent);
    PALETTEENTRY entries[kMaxColors];
    const UINT count = GetPaletteEntries(ActivePalette(bitmap), 0, ColorCount(bitmap), entries);
    for (UINT i = 0; i < count; ++i) {
        PALETTEENTRY& entry = entries[i];
        uint8_t rgb[] = {entry.peRed, entry.peGreen, entry.peBlue};
        change(rgb, OrderRgb);
        entry = {rgb[0], rgb[1], rgb[2], flags == EntryFlags::Keep ? entry.peFlags : BYTE{}};
        // The slots repeat the palette's colours and must change with them, but are left alone
        // when BmpFlagIdentityIndices is set.
        if (!(bitmap.Flags & BmpFlagIdentityIndices)) bitmap.PaletteSlots[i] = ToQuad({rgb[0], rgb[1], rgb[2]});
    }
    SetPaletteEntries(ActivePalette(bitmap), 0, count, entries);
    progress.Step();
}

// Goes through `line`, and keeps the fourth byte of a pixel that has one.
template <class Pixel>
void RecolorRow(uint8_t* row, ByteSpan line, ColorChange change) {
    using Work = DirectPixel<24, Pixel::kOrder>;
    using Stored = std::conditional_t<Pixel::kBits == 32, Work, Pixel>;
    const size_t width = line.size() / kColorChannels;
    for (size_t x = 0; x < width; ++x) Work::Put(line.data(), x, Pixel::Get(row, x));
    change(line, static_cast<ChannelOrder>(Pixel::kOrder));
    // At 32 bits, Stored is a three-byte format put at every fourth byte, so the fourth is never
    // written. At other depths the pixel is packed in its own format.
    for (size_t x = 0; x < width; ++x) Stored::Put(row + x * (Pixel::kBits / 8), 0, Work::Get(line.data(), x));
}

void RecolorRows(BitmapRecord& bitmap, ColorChange change, int firstPercent) {
    const size_t size = RowBytes(bitmap.Width, 24);
    // At 24 bits the line stays empty, which tells the loop below to change the row in place.
    Bytes line(bitmap.BitsPerPixel == 24 ? 0 : size);
    BitmapRows rows(bitmap);
    Progress progress(bitmap.Height, firstPercent);
    for (int row = 0; row < bitmap.Height; ++row) {
        rows.Edit(row, [&](ByteSpan bytes) {
            // Only the pixels are passed on, not the bytes that may follow them in the row.
            if (line.empty()) return change(bytes.first(size), OrderOf(bitmap));
            WithDirectFormat(bitmap.BitsPerPixel, bitmap.ColourOrder,
                             [&]<class Pixel>(Pixel) { RecolorRow<Pixel>(bytes.data(), line, change); });
        });
        progress.Step();
    }
}

}  // namespace

void Recolor(BitmapRecord& bitmap, ColorChange change, EntryFlags flags, int firstPercent) {
    if (IsPaletteDepth(bitmap.BitsPerPixel)) return RecolorPalette(bitmap, change, flags, firstPercent);
    RecolorRows(bitmap, change, firstPercent);
}

}  // namespace mivo
