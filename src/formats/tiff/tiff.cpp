// TIFF as a format, and its exports.
#include "fileio/load.h"
#include "formats/formats.h"
#include "formats/tiff/reader.h"
#include "formats/tiff/writer.h"

namespace mivo {

// The identifiers that it writes are in the order of TiffCompressionKind.
const Format kTiff = {.probe = tiff::Probe,
                      .reads = {FmtTiff},
                      .read = tiff::Read,
                      .writes = {FmtTiff, FmtTiffLzw, FmtTiffCcittMh, FmtTiffFaxG3_2D, FmtTiffFaxG3, FmtTiffFaxG4},
                      .write = tiff::Write};

// The kind doubles as an index into kTiff.writes, which is why it is checked before the lookup and
// why the order of that list matters. The caller's flags are added to those that the depth calls
// for.
static int SaveTiff(const char* fileName, BitmapRecord* bitmap, int bits, int kind, unsigned flags) {
    if (kind < TiffKindNone || kind > TiffKindFaxG4) return ErrBadParameter;
    return SaveFormatBitmap(fileName, bitmap,
                            {.format = kTiff.writes[kind], .bits = bits, .flags = FlagsForDepth(bits) | flags});
}

}  // namespace mivo

using namespace mivo;

// Hands the rows to the callback; MV_LoadTIFBitmap takes none.
int MV_API MV_LoadTIFFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kTiff, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadTIFBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kTiff, fileName, bitmap);
}

// The compression is a TiffCompressionKind, not a format identifier; a value outside that range
// gives ErrBadParameter before the file is touched.
int MV_API MV_SaveTIFBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int compression) {
    return SaveTiff(fileName, bitmap, bits, compression, 0);
}

// Differs from MV_SaveTIFBitmap in the append flag alone, so each call writes one page.
int MV_API MV_SaveMultiTIFBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int compression) {
    return SaveTiff(fileName, bitmap, bits, compression, SaveFlagAppend);
}
