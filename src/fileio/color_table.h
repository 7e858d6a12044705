// Palettes as files store them.
#pragma once

#include "core/palette.h"
#include "fileio/byte_reader.h"
#include "fileio/byte_writer.h"

namespace mivo {

// The bytes of one entry. The spare byte of Bgr0 is ignored when read, and written as 0.
enum class EntryLayout { Rgb, Bgr, Bgr0 };

constexpr int EntrySize(EntryLayout layout) {
    return layout == EntryLayout::Bgr0 ? 4 : 3;
}

// Moves past all `count` entries, and keeps the first 256.
Palette ReadColorTable(ByteReader& in, int count, EntryLayout layout);

void WriteColorTable(ByteWriter& out, PaletteView entries, EntryLayout layout);

// All the reds, then all the greens, then all the blues. Of a longer table the first 256 entries are kept.
Palette FromColorPlanes(ByteView planes);
void WriteColorPlanes(ByteWriter& out, PaletteView entries);

// The two palettes of bilevel pictures, named by entries 0 and 1.
inline constexpr Palette kBlackWhite = {ToQuad(kBlack), ToQuad(kWhite)};
inline constexpr Palette kWhiteBlack = {ToQuad(kWhite), ToQuad(kBlack)};

// `count` greys that start at `first` and change by `step`.
Palette GreyLevels(int count, int first, int step);
// As many as 1, 4 or 8 bits can index, evenly from black to white.
Palette EvenGreys(int bits);

}  // namespace mivo
