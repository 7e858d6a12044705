/*
 * Moves pixels between callers and a bitmap's storage, as raw bytes, single pixels, rows or the
 * whole image. Each route holds an AccessBracket while it works. All but WholeImage take their
 * offset from Address, which rejects positions outside the bitmap and moves the record's row
 * cache. The exports turn failures into status codes, or into ColorInvalid where a colour is
 * returned.
 */
#include "core/rows.h"

namespace mivo {
namespace {

// Where the byte that holds a pixel lies in the storage. Callers can see the row cache, so it is kept true.
int64_t Address(BitmapRecord& bitmap, int64_t row, int64_t column = 0) {
    // Checked before the cache is touched, so a bad position leaves the cached row as it was.
    Require(row >= 0 && row < bitmap.Height && column >= 0 && column < bitmap.Width, ErrBadParameter);
    bitmap.CachedRow = static_cast<unsigned>(row);
    bitmap.CachedRowOffset = bitmap.CachedRow * bitmap.BytesPerLine;
    // Rounds down to the byte that holds the pixel: column 5 lies at byte 2 of its row at 4 bits
    // (20 / 8) and at byte 15 at 24 bits.
    return bitmap.CachedRowOffset + column * bitmap.BitsPerPixel / 8;
}

// The body of the four row exports; `transfer` is ReadStorage or WriteStorage.
template <class Byte, class Transfer>
int TransferBytes(BitmapRecord* record, Byte* buffer, unsigned row, unsigned column, unsigned count,
                  Transfer transfer) {
    return Guard([&] {
        // A null record and a record without storage give different status codes.
        BitmapRecord& bitmap = Allocated(&Required(record, ErrNoBitmap), ErrNoMemory);
        Require(buffer && count <= bitmap.ImageSize, ErrBadParameter);
        const AccessBracket access(bitmap);
        // The count may run past the end of the row into the following ones; ReadStorage and
        // WriteStorage check that it ends within the image.
        transfer(bitmap, Address(bitmap, row, column), std::span(buffer, count));
        return static_cast<int>(count);
    });
}

// The bytes that hold one pixel, or at 32 bits its colour, as a very short row.
class PixelCell {
public:
    // The members are initialised in the order of their declaration, so the bitmap is accessed
    // before the constructor's body reads from it. Below 8 bits x_ is the pixel's place within its
    // byte: column 5 at 4 bits is pixel 1 of byte 2.
    PixelCell(BitmapRecord& bitmap, int row, int column)
        : bitmap_(bitmap),
          access_(bitmap),
          offset_(Address(bitmap, row, column)),
          size_(std::min(RowBytes(1, bitmap.BitsPerPixel), 3)),
          x_(bitmap.BitsPerPixel < 8 ? column % (8 / bitmap.BitsPerPixel) : 0) {
        // The whole byte is read first, because below 8 bits Put must give the neighbouring pixels
        // back unchanged. At 32 bits the fourth byte is neither read nor written.
        ReadStorage(bitmap, offset_, ByteSpan(bytes_).first(size_));
    }

    Rgb Get() const {
        const int bits = bitmap_.BitsPerPixel;
        if (IsDirectDepth(bits)) {
            return WithDirectFormat(bits, bitmap_.ColourOrder, [&](auto format) { return format.Get(bytes_, 0); });
        }
        return ToRgb(Colors()[WithPaletteDepth(bits, [&](auto format) { return format.Get(bytes_, x_); })]);
    }

    void Put(COLORREF color) {
        const int bits = bitmap_.BitsPerPixel;
        if (IsDirectDepth(bits)) {
            WithDirectFormat(bits, bitmap_.ColourOrder, [&](auto format) { format.Put(bytes_, 0, ToRgb(color)); });
        } else {
            WithPaletteDepth(bits, [&](auto format) { format.Put(bytes_, x_, IndexFor(color)); });
        }
        WriteStorage(bitmap_, offset_, ByteView(bytes_).first(size_));
    }

private:
    Palette Colors() const {
        return bitmap_.Flags & BmpFlagIdentityIndices ? ColorsOf(bitmap_) : ToPalette(bitmap_.PaletteSlots);
    }

    // Values from ColorRawIndex up skip the colour search and go to the format as they are. Others
    // become the nearest palette entry, sought only among the colours that the depth can have.
    uint32_t IndexFor(COLORREF color) const {
        if (color >= ColorRawIndex) return color;
        const Palette colors = Colors();
        return FindNearestPaletteIndex(PaletteView(colors).first(ColorsAtDepth(bitmap_.BitsPerPixel)), ToRgb(color));
    }

    BitmapRecord& bitmap_;
    AccessBracket access_;
    int64_t offset_;
    int size_;
    int x_;
    uint8_t bytes_[4] = {};
};

}  // namespace

// An empty copy_ marks storage in memory; Fetch, InPlace and Edit decide by it.
BitmapRows::BitmapRows(BitmapRecord& bitmap)
    : bitmap_(bitmap), access_(bitmap), copy_(bitmap.Flags & BmpFlagTempFile ? bitmap.BytesPerLine : 0) {}

ByteSpan BitmapRows::Fetch(int row) {
    const int64_t offset = Address(bitmap_, row);
    if (!copy_.empty()) {
        // Each fetch overwrites the same buffer, so a row fetched earlier from a temporary file is
        // lost.
        ReadStorage(bitmap_, offset, copy_);
        return copy_;
    }
    Require(IsAccessed(bitmap_), ErrNoMemory);  // a callback may have released it
    return {bitmap_.Data + offset, static_cast<size_t>(bitmap_.BytesPerLine)};
}

ByteSpan BitmapRows::InPlace(int first, int count) {
    if (!copy_.empty() || count <= 0) return {};
    // Fetching both ends checks the whole range, and the last row must come second for the cache
    // to stay there. With first 2 and count 3, rows 2 and 4 are fetched and the span covers three
    // rows.
    uint8_t* const start = Fetch(first).data();
    const ByteSpan last = Fetch(first + count - 1);
    return {start, last.data() + last.size()};
}

void BitmapRows::Write(int row, ByteView bytes) {
    WriteStorage(bitmap_, Address(bitmap_, row), bytes);
}

// pixels_ depends on the members before it: access_ makes Data valid, and copy_ decides which of
// the two buffers is used.
WholeImage::WholeImage(BitmapRecord& bitmap)
    : bitmap_(bitmap),
      access_(bitmap),
      copy_(bitmap.Flags & BmpFlagTempFile ? bitmap.ImageSize : 0),
      pixels_(copy_.empty() ? bitmap.Data : copy_.data(), bitmap.ImageSize) {
    if (!copy_.empty()) ReadStorage(bitmap, 0, copy_);
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_GetBitmapRowCol(BitmapRecord* bitmap, void* buffer, unsigned row, unsigned column, unsigned bytes) {
    return TransferBytes(bitmap, static_cast<uint8_t*>(buffer), row, column, bytes, ReadStorage);
}

int MV_API MV_PutBitmapRowCol(BitmapRecord* bitmap, const void* buffer, unsigned row, unsigned column, unsigned bytes) {
    return TransferBytes(bitmap, static_cast<const uint8_t*>(buffer), row, column, bytes, WriteStorage);
}

int MV_API MV_GetBitmapRow(BitmapRecord* bitmap, void* buffer, unsigned row, unsigned bytes) {
    return MV_GetBitmapRowCol(bitmap, buffer, row, 0, bytes);
}

int MV_API MV_PutBitmapRow(BitmapRecord* bitmap, const void* buffer, unsigned row, unsigned bytes) {
    return MV_PutBitmapRowCol(bitmap, buffer, row, 0, bytes);
}

COLORREF MV_API MV_GetPixelColor(BitmapRecord* bitmap, int row, int column) {
    // The temporary PixelCell lives until the full expression ends, so the bitmap stays accessed
    // during Get and is released afterwards, unless the caller already held it.
    return GuardOr<COLORREF>(ColorInvalid, [&] { return ToColorRef(PixelCell(Allocated(bitmap), row, column).Get()); });
}

int MV_API MV_PutPixelColor(BitmapRecord* bitmap, int row, int column, COLORREF colour) {
    return Guard([&] { PixelCell(Allocated(bitmap), row, column).Put(colour); });
}
