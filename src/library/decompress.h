// The targets that the decompress calls prepare for a decoder. The exports pass MV_DecompressFile, which gives no rows.
#pragma once

#include "core/scope.h"
#include "mivo.h"

namespace mivo {

// Hands a picture's lines to the callback at `bits` per pixel, top line first, in the record's colour order. They are
// padded to 4 bytes with kDecodePadded, and otherwise packed. Any result of the callback but StatusOk is its own.
using Decoder = FunctionRef<int(BitmapRecord* record, RowCallback callback, int bits, void* userData, unsigned flags)>;
inline constexpr unsigned kDecodePadded = 4;

// These throw the decoder's result, unless that is StatusOk.
void DecompressBitmap(const char* fileName, BitmapRecord& bitmap, int bits, Decoder decode);
void DecompressBitmapMemory(const void* buffer, unsigned size, BitmapRecord& bitmap, int bits, Decoder decode);

// `format` is FmtBmp, FmtGif, FmtPcx, FmtTga or FmtTiff, and `type` the argument of its export.
void DecompressToFile(const char* source, const char* destination, int format, int type, Decoder decode);

}  // namespace mivo
