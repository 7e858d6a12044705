/*
 * Passes the lines that a decoder hands over into a bitmap or into a BMP, TGA, TIFF, GIF or PCX
 * file. The decoder is a parameter, so files and memory blocks share the same way through
 * DecodeLines, which numbers the lines and bounds them. For a file, DecompressToFile settles the
 * depth first and then takes one of two ways. GIF, PCX and two other types are decoded into a
 * 24-bit bitmap and saved, and the rest get their header first and each row in its place after it.
 */
#include "library/decompress.h"

#include "fileio/save.h"
#include "formats/headers.h"
#include "formats/tiff/writer.h"
#include "library/conversions.h"
#include "library/destination.h"

namespace mivo {
namespace {

// Runs the decoder, and calls store(line number, ByteView) with each line that the picture has.
void DecodeLines(Decoder decode, BitmapRecord& record, int bits, unsigned flags,
                 FunctionRef<void(int, ByteView)> store) {
    // Must match the layout the decoder is asked for. A 24-bit row of 5 pixels is 16 bytes padded
    // and 15 packed.
    const size_t stride = (flags & kDecodePadded ? GetBytesPerLine : RowBytes)(record.Width, bits);
    const int height = record.Height;
    int line = 0;
    auto take = [&](const uint8_t* rows, int count) {
        // Checked before any row is stored, so line numbers stay within 0 and height - 1. With 8
        // of 10 lines taken, a block of 3 is refused whole.
        Require(count <= height - line, ErrBadParameter);
        for (int i = 0; i < count; ++i) store(line++, {rows + i * stride, stride});
    };
    // A callback is a plain function pointer and can capture nothing, so take travels as the user
    // data. Guard keeps exceptions from passing through the decoder.
    const RowCallback callback = [](BitmapRecord*, unsigned char* rows, int count, void* taker) {
        return Guard([&] { (*static_cast<decltype(take)*>(taker))(rows, count); });
    };
    // take lives on this stack frame, so the callback is valid only while this call lasts.
    Check(decode(&record, callback, bits, &take, flags));
}

// ---- Into a bitmap ----

void DecompressStoreRows(Decoder decode, BitmapRecord& bitmap) {
    BitmapRows rows(bitmap);
    // Uses the bitmap's own depth, which for a bitmap the caller brought along need not be the
    // depth asked for.
    DecodeLines(decode, bitmap, bitmap.BitsPerPixel, kDecodePadded,
                [&](int line, ByteView bytes) { rows.Write(StorageRow(bitmap, line), bytes); });
}

// The order comes by value, so a caller can pass the record's own and have it outlast InitBitmap.
void Allocate(BitmapRecord& bitmap, const FileInfoRecord& info, int bits, int order) {
    InitBitmap(bitmap, info.Width, info.Height, bits);
    bitmap.ColourOrder = order;
    AllocateStorage(bitmap);
}

// ---- Into a file ----

// A file whose header is written first, and whose rows are then put in their places as they come.
class HeaderFirstTarget {
public:
    // Refuses what the format cannot hold while nothing has been created yet. Rows of a BMP are
    // padded, those of TGA and TIFF are packed.
    HeaderFirstTarget(const FileInfoRecord& info, int format, int bits)
        : format_(format),
          bits_(bits),
          record_(info.Width, info.Height, info.BitsPerPixel),
          lineSize_((format == FmtBmp ? GetBytesPerLine : RowBytes)(info.Width, bits)) {
        record_.ColourOrder = format == FmtTiff && bits != 16 ? OrderRgb : OrderBgr;
        // BMP and TGA are always written bottom up. TIFF can state its orientation, so it keeps
        // the source's.
        record_.ViewPerspective = format == FmtTiff ? info.ViewPerspective : ViewBottomUp;
        // Called for its check alone; the size it returns is not used.
        BmpFileSize(record_, bits, FmtBmp);  // much the same for all three
        // A TGA header has 16 bits for each side.
        Require(format != FmtTga || std::max(info.Width, info.Height) <= UINT16_MAX, ErrBadImageSize);
    }

    void Write(ByteWriter& out, Decoder decode) {
        WriteHeader(out);
        out.Flush();
        // The rows begin where the header ends, and every row's place is counted from here.
        const int64_t start = out.Position();
        const auto write = [&](int line, ByteView bytes) {
            out.Seek(start + int64_t{StorageRow(record_, line)} * lineSize_);
            out.Write(bytes);
        };
        // In all other cases the decoder is asked for the target's depth and its rows are written
        // as they come.
        if (Dithers() || (format_ == FmtTiff && bits_ == 16)) return WriteRowsConvertedToFile(decode, write);
        DecodeLines(decode, record_, bits_, format_ == FmtBmp ? kDecodePadded : 0, write);
    }

private:
    // Grey into 4 bits too: the first 16 levels of its ramp would make the palette nearly black.
    bool Dithers() const { return IsPaletteDepth(bits_) && bits_ < record_.BitsPerPixel; }

    void WriteHeader(ByteWriter& out) const {
        constexpr int kLongestStrip = 8191;
        // The palette has to match what the rows are made with: the fixed one if they are
        // dithered, else as much of the grey ramp as the depth can index.
        const PaletteView colors = Dithers() ? FixedPalette(bits_) : GreyRamp().first(ColorsAtDepth(bits_));
        if (format_ == FmtBmp) return BmpWriteHeader(out, record_, bits_, colors, FmtBmp);
        if (format_ == FmtTga) return TgaWriteHeader(out, record_, bits_, colors);
        const bool bottomUp = record_.ViewPerspective == ViewBottomUp;
        tiff::WritePlainHead(
            out, {.width = record_.Width,
                  .height = record_.Height,
                  .bits = bits_,
                  .colors = colors,
                  .rowsPerStrip = tiff::RowsPerPlainStrip(record_.Width, record_.Height, bits_, kLongestStrip),
                  .xResolution = record_.XResolution,
                  .yResolution = record_.YResolution,
                  .orientation = bottomUp ? tiff::OrientationBottomLeft : tiff::OrientationTopLeft});
    }

    void WriteRowsConvertedToFile(Decoder decode, FunctionRef<void(int, ByteView)> write) {
        // The lines are decoded at the source's depth, not the target's, and the adapter makes the
        // step between them.
        const PixelFormat from = {record_.BitsPerPixel, OrderOf(record_), ToPalette(GreyRamp())};
        LineAdapter adapter = Dithers() ? LineAdapter::Dithering(from, bits_, record_.Width, record_.DitherMethod)
                                        : LineAdapter::Converting(from, {bits_, from.order}, record_.Width);
        // One buffer serves all lines, so each is written before the next is adapted.
        Bytes converted(lineSize_);
        DecodeLines(decode, record_, from.bits, kDecodePadded, [&](int line, ByteView bytes) {
            adapter.Adapt(bytes, converted);
            write(line, converted);
        });
    }

    int format_;
    int bits_;
    OwnedBitmap record_;  // the source's size and depth; the target's row and colour order
    int lineSize_;
};

// The depth that an export's `type` stands for. The three forms of BMP count as one.
int TargetBits(int format, int type) {
    // An unknown type becomes a row of zeros, with 0 bits.
    const Conversion row = FindConversion(type).value_or(Conversion{});
    const bool own = (row.format == FmtBmpOs2 || row.format == FmtBmpOs2v2 ? FmtBmp : row.format) == format;
    // GIF and PCX never refuse a type. Type 11 gives PCX 24 bits; a type of another format, or of
    // fewer bits, gives 8.
    if (format == FmtGif || format == FmtPcx) return own && row.bits == 24 ? 24 : 8;
    // BMP takes type 193, an OS/2 row, as 24 bits, but refuses 132 for its single bit and 7
    // because it belongs to TIFF.
    Require(own && row.bits > 1, ErrBitsPerPixel);
    return row.bits;
}

// Relies on TargetBits having run before: type 24 can then only mean BMP and type 3 only TGA. The
// OS/2 types of 24 bits do not come this way.
bool GoesThroughBitmap(int format, int type) {
    constexpr int kWindowsBmp24 = 24, kTga32 = 3;
    return format == FmtGif || format == FmtPcx || type == kWindowsBmp24 || type == kTga32;
}

auto DecoderOf(const char* fileName) {
    // Holds the pointer and not a copy of the name, so the name must live as long as the decoder
    // is used.
    return [=](auto... arguments) { return MV_DecompressFile(fileName, arguments...); };
}

int DecompressFileTo(int format, const char* source, const char* destination, int type) {
    return Guard([&] { DecompressToFile(source, destination, format, type, DecoderOf(source)); });
}

}  // namespace

void DecompressBitmap(const char* fileName, BitmapRecord& bitmap, int bits, Decoder decode) {
    // Comes before the free, so a wrong depth leaves the caller's picture as it was.
    Require(bits == 8 || bits == 16 || bits == 24, ErrBitsPerPixel);
    if (IsAllocated(bitmap)) FreeBitmap(bitmap);
    Allocate(bitmap, Examine(fileName).info, bits, OrderBgr);
    DecompressStoreRows(decode, bitmap);
}

void DecompressBitmapMemory(const void* buffer, unsigned size, BitmapRecord& bitmap, int bits, Decoder decode) {
    FileInfoRecord info;
    Check(MV_FileInfoMemory(buffer, &info, size));
    // Storage of the right size is used again, at the depth it has; bits counts only for a new
    // allocation.
    if (IsAllocated(bitmap) && (bitmap.Width != info.Width || bitmap.Height != info.Height)) FreeBitmap(bitmap);
    if (!IsAllocated(bitmap)) Allocate(bitmap, info, bits, bitmap.ColourOrder);
    // A failure frees the bitmap even if the caller had allocated it, so no half-filled picture
    // remains.
    ScopeExit undo([&] { FreeBitmap(bitmap); });
    DecompressStoreRows(decode, bitmap);
    undo.Dismiss();
}

void DecompressToFile(const char* sourceName, const char* destinationName, int format, int type, Decoder decode) {
    const SourceFile source = Examine(sourceName);
    const int family = source.info.Format;
    Require(family == FmtMivoJpeg || family == FmtJfif || family == FmtTiffJpeg, ErrBadFormat);
    // The type is checked before there is a destination, so a wrong one creates no file.
    const int bits = TargetBits(format, type);
    if (GoesThroughBitmap(format, type)) {
        OwnedBitmap bitmap;
        // Always decoded at 24 bits; the save then reduces the picture to the target's depth.
        DecompressBitmap(sourceName, bitmap, 24, decode);
        return Check(SaveFormatBitmap(destinationName, &bitmap, {.format = format, .bits = bits}));
    }
    HeaderFirstTarget target(source.info, format, bits);
    Destination destination(destinationName, source);
    target.Write(destination.Create(), decode);
    // Committed only after the last row, so a decoder that fails leaves the destination
    // uncommitted.
    destination.Commit();
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_DecompressFile(const char* /*fileName*/, BitmapRecord* /*bitmap*/, RowCallback /*callback*/, int /*bits*/,
                             void* /*userData*/, unsigned /*flags*/) {
    MessageBoxA(nullptr, "MV_DecompressFile was called!", "ERROR", MB_OK);
    return StatusFailed;
}

// The decoder reads nothing, so the block need not be put behind the I/O functions for it.
int MV_API MV_DecompressMemory(const void* buffer, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData,
                               unsigned flags, unsigned /*size*/) {
    return MV_DecompressFile(static_cast<const char*>(buffer), bitmap, callback, bits, userData, flags);
}

int MV_API MV_DecompressBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return Guard([&] { DecompressBitmap(fileName, Required(bitmap, ErrNoBitmap), bits, DecoderOf(fileName)); });
}

int MV_API MV_DecompressBitmapMemory(const void* buffer, BitmapRecord* bitmap, int bits, unsigned size) {
    // The size goes last, behind the arguments that every decoder is called with.
    const auto decode = [&](auto... arguments) { return MV_DecompressMemory(buffer, arguments..., size); };
    return Guard([&] { DecompressBitmapMemory(buffer, size, Required(bitmap, ErrNoBitmap), bits, decode); });
}

int MV_API MV_DecompressBMP(const char* source, const char* destination, int type) {
    return DecompressFileTo(FmtBmp, source, destination, type);
}

// Type 0 is a TGA row and so not GIF's own, which makes TargetBits choose 8 bits.
int MV_API MV_DecompressGIF(const char* source, const char* destination, int /*reserved*/) {
    return DecompressFileTo(FmtGif, source, destination, 0);
}

int MV_API MV_DecompressPCX(const char* source, const char* destination, int type) {
    return DecompressFileTo(FmtPcx, source, destination, type);
}

// Types 0 to 3 are accepted. The last, 32 bits, is made from a 24-bit bitmap.
int MV_API MV_DecompressTGA(const char* source, const char* destination, int type) {
    return DecompressFileTo(FmtTga, source, destination, type);
}

// Types 7, 16 and 8 stand for 8, 16 and 24 bits. The LZW types are refused, as their rows name
// another format.
int MV_API MV_DecompressTIF(const char* source, const char* destination, int type) {
    return DecompressFileTo(FmtTiff, source, destination, type);
}
