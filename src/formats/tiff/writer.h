// Writing a page of strips, as a new file or after the last page of one.
#pragma once

#include "fileio/save.h"
#include "formats/tiff/directory.h"

namespace mivo::tiff {

struct StripLayout {
    int width = 0;
    int height = 0;
    int bits = 0;
    PaletteView colors{};  // at 4 and 8 bits
    int rowsPerStrip = 0;
    int xResolution = 0;
    int yResolution = 0;
    Orientation orientation = OrientationTopLeft;
    Compression compression = CompressionNone;
    uint32_t t4Options = 0;
    bool zeroIsBlack = false;  // at 1 bit
};

// As many uncompressed rows as fit `stripSize` bytes, but single rows if that would be the whole picture.
int RowsPerPlainStrip(int width, int height, int bits, int stripSize);

// Starts a file with all that comes before the rows of an uncompressed page.
void WritePlainHead(ByteWriter& out, const StripLayout& layout);

void Write(SaveJob& job);

}  // namespace mivo::tiff
