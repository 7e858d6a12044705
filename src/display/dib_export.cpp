/*
 * Turns a bitmap into a packed DIB in a global block: header, colour table, then the rows from the
 * bottom up. ExportedInfo settles depth and size first, and the size of the block, the place of
 * the pixels and the stride all follow from that header. Converting leaves the bitmap as it was,
 * while changing frees it once the DIB is complete, or under Win32s may turn its storage into the
 * DIB.
 */
#include <optional>

#include "core/rows.h"
#include "core/settings.h"
#include "core/units.h"
#include "display/dib.h"

namespace mivo {
namespace {

// The header and colour table that the bitmap leaves with.
DibInfo ExportedInfo(const BitmapRecord& bitmap) {
    DibInfo info = {DibHeader(bitmap.Width, bitmap.Height, DibBitsFor(bitmap)), ColorsOf(bitmap)};
    info.header.biXPelsPerMeter = ToPixelsPerMetre(bitmap.XResolution);
    info.header.biYPelsPerMeter = ToPixelsPerMetre(bitmap.YResolution);
    return info;
}

int PackedSize(const BITMAPINFOHEADER& header) {
    // Added in 64 bits, so that a sum too large for an int reaches CheckedSize without wrapping.
    return CheckedSize(int64_t{header.biSizeImage} + DibPixelsOffset(header.biBitCount), ErrNoMemory);
}

// Returns where the pixels belong.
ByteSpan WriteInfo(ByteSpan dib, const DibInfo& info) {
    const size_t size = DibPixelsOffset(info.header.biBitCount);
    // Copies only as much of the table as the depth uses: at 4 bits, 40 + 16 * 4 = 104 bytes.
    std::memcpy(dib.data(), &info, size);
    return dib.subspan(size, info.header.biSizeImage);
}

void WriteRows(ByteSpan pixels, BitmapRecord& bitmap) {
    const size_t stride = pixels.size() / bitmap.Height;
    std::optional<LineConverter> converter;
    if (!HasDibPixels(bitmap)) converter.emplace(FormatOf(bitmap), kDibTrueColor);
    BitmapRows rows(bitmap);
    for (int k = 0; k < bitmap.Height; ++k) {
        const ByteView row = rows.Read(StorageRow(bitmap, bitmap.Height - 1 - k));
        const ByteSpan line = pixels.subspan(k * stride, stride);
        if (converter) {
            converter->Convert(row, line, bitmap.Width);
        } else {
            // A stored row may be longer or shorter than the stride; what a short one leaves
            // unfilled is still zero from CreatePackedDib.
            CopyBytes(line, row.first(std::min(row.size(), stride)));
        }
    }
}

OwnedGlobal CopyToDib(BitmapRecord& bitmap, const DibInfo& info) {
    OwnedGlobal dib = CreatePackedDib(info.header);
    // The temporary lock lasts until the end of this statement, so the span stays valid while the
    // rows are written.
    WriteRows(WriteInfo(LockedGlobal(dib.get()).Bytes(), info), bitmap);
    return dib;
}

// Win32s has little memory, and its storage is a global block already: that grows into the DIB.
OwnedGlobal TurnStorageIntoDib(BitmapRecord& bitmap, const DibInfo& info) {
    HGLOBAL grown = GlobalReAlloc(bitmap.StorageHandle, PackedSize(info.header), GMEM_MOVEABLE);
    // When growing fails, the old block is still valid and StorageHandle still names it.
    Require(grown != nullptr, ErrNoMemory);
    bitmap.StorageHandle = grown;
    const LockedGlobal block(bitmap.StorageHandle);
    // The pixels move up before WriteInfo runs, as it would overwrite the first of them: 1064
    // bytes at 8 bits. Source and destination overlap if the image is larger than that.
    CopyBytes(block.Bytes().subspan(DibPixelsOffset(bitmap.BitsPerPixel)),
              block.Bytes().first(info.header.biSizeImage));
    WriteInfo(block.Bytes(), info);
    // With the flags cleared and the handle null, FreeBitmap in ChangeToDib cannot release the
    // block that the DIB now owns.
    SetFlag(bitmap, BmpFlagAllocated | BmpFlagMemory, false);
    return OwnedGlobal(std::exchange(bitmap.StorageHandle, nullptr));
}

OwnedGlobal ChangeToDib(BitmapRecord& bitmap) {
    Require(!(bitmap.Flags & BmpFlagAccessed), ErrBadParameter);
    DibInfo info = ExportedInfo(bitmap);
    info.header.biClrUsed = ColorsAtDepth(bitmap.BitsPerPixel);
    const bool inPlace = settings.win32s && (bitmap.Flags & BmpFlagMemory) && IsLaidOutAsDib(bitmap);
    OwnedGlobal dib = inPlace ? TurnStorageIntoDib(bitmap, info) : CopyToDib(bitmap, info);
    FreeBitmap(bitmap);
    return dib;
}

}  // namespace

LockedGlobal::LockedGlobal(HGLOBAL block) : block_(block) {
    auto* start = static_cast<uint8_t*>(block ? GlobalLock(block) : nullptr);
    // If this throws, the destructor does not run, so a failed lock is never unlocked.
    Require(start != nullptr, ErrBadParameter);
    bytes_ = {start, GlobalSize(block)};
}

BITMAPINFOHEADER DibHeader(int width, int height, int bits) {
    return {
        .biSize = sizeof(BITMAPINFOHEADER),
        .biWidth = width,
        .biHeight = height,
        .biPlanes = 1,
        .biBitCount = static_cast<WORD>(bits),
        .biCompression = BI_RGB,
        .biSizeImage = static_cast<DWORD>(CheckedSize(int64_t{GetBytesPerLine(width, bits)} * height, ErrNoMemory))};
}

DibInfo DibInfoOf(const BitmapRecord& bitmap) {
    return {DibHeader(bitmap.Width, bitmap.Height, bitmap.BitsPerPixel), ColorsOf(bitmap)};
}

bool HasDibPixels(const BitmapRecord& bitmap) {
    return IsPaletteDepth(bitmap.BitsPerPixel) || (bitmap.BitsPerPixel == 24 && OrderOf(bitmap) == OrderBgr);
}

bool IsLaidOutAsDib(const BitmapRecord& bitmap) {
    return HasDibPixels(bitmap) && bitmap.ViewPerspective == ViewBottomUp &&
           bitmap.BytesPerLine == GetBytesPerLine(bitmap.Width, bitmap.BitsPerPixel);
}

OwnedGlobal CreatePackedDib(const BITMAPINFOHEADER& header) {
    OwnedGlobal dib(GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, PackedSize(header)));
    Require(dib != nullptr, ErrNoMemory);
    StoreUnaligned(LockedGlobal(dib.get()).Bytes().data(), header);
    return dib;
}

OwnedGlobal ConvertToDib(BitmapRecord& bitmap) {
    return CopyToDib(bitmap, ExportedInfo(bitmap));
}

}  // namespace mivo

using namespace mivo;

HGLOBAL MV_API MV_ConvertToDIB(BitmapRecord* bitmap) {
    // The caller owns the released block.
    return GuardOr<HGLOBAL>(nullptr, [&] { return ConvertToDib(Allocated(bitmap)).release(); });
}

HGLOBAL MV_API MV_ChangeToDIB(BitmapRecord* bitmap) {
    return GuardOr<HGLOBAL>(nullptr, [&] { return ChangeToDib(Allocated(bitmap)).release(); });
}
