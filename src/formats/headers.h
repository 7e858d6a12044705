// All that comes before the rows of a BMP or Targa file. The record gives the size and the resolution; the rows are to
// follow from the bottom up.
#pragma once

#include "core/palette.h"
#include "fileio/byte_writer.h"

namespace mivo {

// ErrBadImageSize for a file that would be too long.
int BmpFileSize(const BitmapRecord& picture, int bits, int format);

void BmpWriteHeader(ByteWriter& out, const BitmapRecord& picture, int bits, PaletteView colors, int format);
void TgaWriteHeader(ByteWriter& out, const BitmapRecord& picture, int bits, PaletteView colors);

}  // namespace mivo
