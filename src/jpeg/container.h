// The library's own container: 24 bytes of header, perhaps a stamp and a palette, and the scrambled data of one scan.
// It holds no tables, for the sampling and the quality factor imply them.
#pragma once

#include "core/palette.h"
#include "jpeg/jfif.h"

namespace mivo::jpeg {

// ErrBadFormat for any other file, the bilevel one with the same magic among them.
JpegParams MivoReadHeader(ByteReader& in, JpegMarkerCallback callback);

// The stamp is a StampBlock, and the palette has 256 entries. Either may be empty.
void MivoWriteHeader(ByteWriter& out, const JpegParams& params, ByteView stamp, PaletteView palette);

}  // namespace mivo::jpeg
