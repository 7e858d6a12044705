// Device-independent bitmaps. One that comes in is untrusted, and is checked against the size of its block.
#pragma once

#include "color/convert.h"
#include "core/bitmap.h"

namespace mivo {

using OwnedGlobal = UniqueHandle<HGLOBAL, GlobalFree>;

// The bytes of a global block, for a scope. ErrBadParameter when it cannot be locked.
class LockedGlobal : Pinned {
public:
    explicit LockedGlobal(HGLOBAL block);
    ~LockedGlobal() { GlobalUnlock(block_); }
    ByteSpan Bytes() const { return bytes_; }

private:
    HGLOBAL block_;
    ByteSpan bytes_;
};

// A BITMAPINFO with room for any colour table.
struct DibInfo {
    BITMAPINFOHEADER header;
    Palette colors;

    const BITMAPINFO* Get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// Of an uncompressed bottom-up DIB, without resolution or colour count.
BITMAPINFOHEADER DibHeader(int width, int height, int bits);

// The same with the bitmap's size, depth and colours.
DibInfo DibInfoOf(const BitmapRecord& bitmap);

// ---- What leaves for Windows has a palette, or this format ----

inline constexpr PixelFormat kDibTrueColor = {24, OrderBgr};

inline int DibBitsFor(const BitmapRecord& bitmap) {
    return IsPaletteDepth(bitmap.BitsPerPixel) ? bitmap.BitsPerPixel : 24;
}

// Whether the bitmap's pixels need no conversion; and whether its rows need no rearranging either.
bool HasDibPixels(const BitmapRecord& bitmap);
bool IsLaidOutAsDib(const BitmapRecord& bitmap);

// ---- Packed DIBs ----

// The pixels of a packed DIB with a header from DibHeader start here.
constexpr size_t DibPixelsOffset(int bits) {
    return sizeof(BITMAPINFOHEADER) + ColorsAtDepth(bits) * sizeof(RGBQUAD);
}

// With this header, and zeros for its colour table and pixels.
OwnedGlobal CreatePackedDib(const BITMAPINFOHEADER& header);

OwnedGlobal ConvertToDib(BitmapRecord& bitmap);

// MV_ChangeFromDIB. The block is freed on success, and stays the caller's on failure.
void ChangeFromDib(BitmapRecord& bitmap, HGLOBAL dib);

// MV_ConvertFromDIB for a packed DIB, of which nothing outside `bytes` is read.
void ConvertFromPackedDib(BitmapRecord& bitmap, ByteView bytes);

}  // namespace mivo
