/*
 * Converts between the colour tables of files and palettes in memory, entry by entry or plane by
 * plane, and makes grey palettes. Palettes start out zeroed, so entries that are not filled stay
 * black.
 */
#include "fileio/color_table.h"

namespace mivo {

static Rgb Reordered(Rgb color, EntryLayout layout) {
    return layout == EntryLayout::Rgb ? color : Rgb{color.blue, color.green, color.red};
}

Palette ReadColorTable(ByteReader& in, int count, EntryLayout layout) {
    Palette palette{};
    for (int i = 0; i < count; ++i) {
        const ByteView entry = in.Take(EntrySize(layout));
        // Entries beyond kMaxColors are still taken, which leaves the reader just after the table.
        if (i < kMaxColors) palette[i] = ToQuad(Reordered({entry[0], entry[1], entry[2]}, layout));
    }
    return palette;
}

void WriteColorTable(ByteWriter& out, PaletteView entries, EntryLayout layout) {
    for (const RGBQUAD entry : entries) {
        const auto [first, second, third] = Reordered(ToRgb(entry), layout);
        const uint8_t bytes[] = {first, second, third, 0};
        out.Write(ByteView(bytes).first(EntrySize(layout)));
    }
}

Palette FromColorPlanes(ByteView planes) {
    const size_t count = planes.size() / 3;
    Palette palette{};
    for (size_t i = 0; i < std::min(count, palette.size()); ++i) {
        // With 6 bytes there are 2 colours, and the first takes bytes 0, 2 and 4.
        palette[i] = ToQuad({planes[i], planes[count + i], planes[2 * count + i]});
    }
    return palette;
}

void WriteColorPlanes(ByteWriter& out, PaletteView entries) {
    for (const auto channel : {&RGBQUAD::rgbRed, &RGBQUAD::rgbGreen, &RGBQUAD::rgbBlue}) {
        for (const RGBQUAD entry : entries) out.U8(entry.*channel);
    }
}

Palette GreyLevels(int count, int first, int step) {
    Palette palette{};
    for (int i = 0; i < std::min(count, kMaxColors); ++i) palette[i] = ToQuad(Grey(first + i * step));
    return palette;
}

Palette EvenGreys(int bits) {
    const int count = 1 << bits;
    // Two bits give 4 levels in steps of 85: 0, 85, 170 and 255. `bits` must be at least 1, or the
    // divisor is zero.
    return GreyLevels(count, 0, UINT8_MAX / (count - 1));
}

}  // namespace mivo
