/*
 * Describes, creates, copies, resizes and fills bitmap records. InitBitmap and SetSize only
 * describe a bitmap, and AllocateStorage then gives it storage. Copies are built in an
 * OwnedBitmap, whose destructor frees a half-built result, and Replace hands the finished one to
 * the caller's record as the last step. Pixels pass through BitmapRows by storage row, not by
 * image line, so two records with different views are not flipped to match.
 */
#include "core/bitmap.h"

#include <algorithm>

#include "core/lines.h"
#include "core/progress.h"
#include "core/rows.h"
#include "core/settings.h"

namespace mivo {
namespace {

// A size that no storage could have becomes 0, which AllocateStorage refuses.
int SizeOrZero(int64_t size) {
    return size >= 0 && size <= INT_MAX ? static_cast<int>(size) : 0;
}

int ResolutionOrDefault(int dotsPerInch) {
    return dotsPerInch > 0 ? dotsPerInch : kDefaultResolution;
}

void InitBitmapLike(BitmapRecord& bitmap, const BitmapRecord& model, int width, int height) {
    InitBitmap(bitmap, width, height, model.BitsPerPixel);
    CopyPlacement(bitmap, model);
    if (IsDirectDepth(model.BitsPerPixel)) bitmap.ColourOrder = model.ColourOrder;
    bitmap.InfoHeader = model.InfoHeader;
    // The header just copied carries the model's size, so the size has to be set again after it.
    SetSize(bitmap, width, height);
    bitmap.ColourCount = ColorCount(model);  // as the handles that it will get have no more
    std::ranges::copy(model.PaletteSlots, bitmap.PaletteSlots);
    CopyFlags(bitmap, model,
              BmpFlagInterlaced | BmpFlagGreyPalette | BmpFlagOptimisedPalette | BmpFlagFixedPalette |
                  BmpFlagFilePalette | BmpFlagIdentityIndices);
}

void SetInitialPalette(BitmapRecord& bitmap, int bits, const RGBQUAD* palette) {
    if (bits == BitsGrey) {
        UsePalette(bitmap, CreateGreyPalette(8));
        SetFlag(bitmap, BmpFlagGreyPalette, true);
    } else if (palette) {
        // Reads as many entries as the depth has colours, so the caller's table must be that long.
        UsePalette(bitmap, CreatePaletteFromRgbQuads(PaletteView(palette, bitmap.ColourCount)));
    } else {
        UseFixedPalette(bitmap);
    }
}

void CopyRows(BitmapRecord& target, BitmapRecord& source, int count) {
    BitmapRows from(source);
    BitmapRows to(target);
    for (int row = 0; row < count; ++row) to.Write(row, from.Read(row));
}

void CopyRectRows(BitmapRecord& target, BitmapRecord& source, int column, int firstRow) {
    const int64_t firstBit = int64_t{column} * source.BitsPerPixel;
    // A pixel may start inside a byte: at 1 bit, column 13 begins in byte 1 with 5 bits to drop,
    // and the line has room for those extra bits until it is shifted.
    const int shift = static_cast<int>(firstBit % 8);
    Bytes line(RowBytes(int64_t{target.Width} * target.BitsPerPixel + shift, 1));
    BitmapRows from(source);
    BitmapRows to(target);
    for (int row = 0; row < target.Height; ++row) {
        CopyBytes(line, from.Read(firstRow + row).subspan(static_cast<size_t>(firstBit / 8), line.size()));
        ShiftLineLeft(line, shift);
        // The extra bits can make the line a byte longer than a target row: 32 + 5 bits take 5
        // bytes, while the row has 4.
        to.Write(row, ByteView(line).first(std::min<size_t>(line.size(), target.BytesPerLine)));
    }
}

// Readies a record to be replaced by a copy of `source`, so that it is fit for MV_FreeBitmap even if the copy fails.
void PrepareForCopy(BitmapRecord& target, const BitmapRecord& source, int width, int height) {
    // Resetting the source itself would lose the picture before it is copied. Any other target is
    // overwritten without being freed.
    if (&target != &source) InitBitmap(target, width, height, source.BitsPerPixel);
}

void ChangeHeight(BitmapRecord& bitmap, int height) {
    Require(!(bitmap.Flags & BmpFlagAccessed), ErrBadParameter);
    if (height == bitmap.Height) return;
    BitmapRecord resized = bitmap;
    SetSize(resized, bitmap.Width, height);
    AllocateStorage(resized, bitmap.Flags & BmpFlagTempFile ? AllocTypeDisk : AllocTypeMemoryOnly);
    // After the swap `resized` holds the old storage, and after a failure the new one, so this
    // frees the right one either way. The palettes stay, because both records name the same
    // handles.
    const ScopeExit freeUnused([&] { FreeStorage(resized); });
    // Rows are kept from storage row 0, so a bottom-up picture gains or loses lines at its top.
    // Added rows are not filled here.
    CopyRows(resized, bitmap, std::min(height, bitmap.Height));
    resized.CachedRow = resized.CachedRowOffset = 0;
    std::swap(bitmap, resized);
}

// Memory is filled too quickly to be worth more than one step of progress.
void FillRows(BitmapRecord& bitmap, ByteView line) {
    const bool stepPerRow = bitmap.Flags & BmpFlagTempFile;
    BitmapRows rows(bitmap);
    Progress progress(stepPerRow ? bitmap.Height : 1);
    for (int row = 0; row < bitmap.Height; ++row) {
        rows.Write(row, line);
        if (stepPerRow || row == bitmap.Height - 1) progress.Step();
    }
}

}  // namespace

bool IsAllocated(const BitmapRecord& bitmap) {
    // The products need 64 bits: 65536 bytes a line times 65536 rows could wrap to 0 in 32 bits
    // and pass for any image size.
    return (bitmap.Flags & BmpFlagAllocated) && (bitmap.Flags & (BmpFlagMemory | BmpFlagTempFile)) &&
           IsDepth(bitmap.BitsPerPixel) && bitmap.Width > 0 && bitmap.Height > 0 &&
           int64_t{bitmap.Width} * bitmap.BitsPerPixel <= int64_t{bitmap.BytesPerLine} * 8 &&
           int64_t{bitmap.BytesPerLine} * bitmap.Height <= bitmap.ImageSize;
}

void InitBitmap(BitmapRecord& bitmap, int width, int height, int bits) {
    // Whatever the record held is dropped, not freed, and a bad depth leaves it empty instead of
    // half set.
    bitmap = {};
    Require(IsDepth(bits), ErrBitsPerPixel);
    bitmap.BitsPerPixel = bits;
    bitmap.ColourCount = ColorsAtDepth(bits);
    bitmap.ColourOrder = IsPaletteDepth(bits) ? OrderRgb : OrderBgr;
    bitmap.ViewPerspective = ViewBottomUp;
    bitmap.DitherMethod = settings.defaultDitherMethod;
    bitmap.XResolution = ResolutionOrDefault(settings.options.OptXResolution);
    bitmap.YResolution = ResolutionOrDefault(settings.options.OptYResolution);
    bitmap.InfoHeader = {.biSize = sizeof(BITMAPINFOHEADER), .biPlanes = 1};
    bitmap.InfoHeader.biClrUsed = bitmap.ColourCount;
    SetSize(bitmap, width, height);
}

void SetSize(BitmapRecord& bitmap, int width, int height) {
    bitmap.InfoHeader.biWidth = bitmap.Width = width;
    bitmap.InfoHeader.biHeight = bitmap.Height = height;
    bitmap.InfoHeader.biBitCount = static_cast<WORD>(bitmap.BitsPerPixel);
    // Rows are padded to whole groups of 32 bits: 10 pixels of 24 bits are 240 bits, which take 8
    // groups or 32 bytes.
    bitmap.BytesPerLine = SizeOrZero(CeilDiv(int64_t{width} * bitmap.BitsPerPixel, 32) * 4);
    bitmap.InfoHeader.biSizeImage = bitmap.ImageSize = SizeOrZero(int64_t{bitmap.BytesPerLine} * height);
}

void CopyPlacement(BitmapRecord& target, const BitmapRecord& source) {
    target.ViewPerspective = source.ViewPerspective;
    target.SourceFormat = source.SourceFormat;
    target.DisplayX = source.DisplayX;
    target.DisplayY = source.DisplayY;
    target.DisplayRect = source.DisplayRect;
    target.XResolution = source.XResolution;
    target.YResolution = source.YResolution;
    CopyFlags(target, source, BmpFlagSizedDisplayRect);
}

void FreeBitmap(BitmapRecord& bitmap) {
    DeletePalettes(bitmap);
    FreeStorage(bitmap);
}

// Both constructors delegate, so that the destructor runs when they throw.
OwnedBitmap::OwnedBitmap(int width, int height, int bits) : OwnedBitmap() {
    InitBitmap(*this, width, height, bits);
}

OwnedBitmap::OwnedBitmap(const BitmapRecord& model, int width, int height, Palettes palettes) : OwnedBitmap() {
    InitBitmapLike(*this, model, width, height);
    AllocateStorage(*this);
    // Settled before any handle is stored, so that the destructor deletes duplicates but not the
    // model's palettes. The first duplicate is already in place if making the second fails.
    sharesPalettes_ = palettes == Palettes::Share;
    const auto take = [&](HPALETTE palette) { return sharesPalettes_ ? palette : DuplicatePalette(palette).release(); };
    PaletteHandle = take(model.PaletteHandle);
    SecondPaletteHandle = take(model.SecondPaletteHandle);
}

OwnedBitmap::~OwnedBitmap() {
    if (!sharesPalettes_) DeletePalettes(*this);
    FreeStorage(*this);
}

void OwnedBitmap::MoveTo(BitmapRecord& target) {
    // Emptying this record keeps the destructor from freeing what the target now owns.
    target = std::exchange<BitmapRecord>(*this, {});
}

void OwnedBitmap::Replace(BitmapRecord& target) {
    // Comes before anything is freed, so that a failure here still leaves the target whole.
    if (IsAccessed(target)) AccessStorage(*this);
    DitherStatePointer = target.DitherStatePointer;  // it is still the caller's to stop
    // Shared handles are the target's own and return to it with the record, so the target must
    // have been the model.
    if (!sharesPalettes_) DeletePalettes(target);
    FreeStorage(target);
    MoveTo(target);
}

void CopyBitmap(BitmapRecord& target, BitmapRecord& source) {
    PrepareForCopy(target, source, source.Width, source.Height);
    OwnedBitmap copy(source, source.Width, source.Height, Palettes::Duplicate);
    CopyRows(copy, source, source.Height);
    copy.Replace(target);
}

void CopyBitmapRect(BitmapRecord& target, BitmapRecord& source, int column, int row, int width, int height) {
    // The target is readied before the rectangle is checked, so a refused call also leaves a
    // record that can be freed.
    PrepareForCopy(target, source, width, height);
    Require(width > 0 && height > 0, ErrBadImageSize);
    // Subtracting from the source's size cannot overflow once column and row are known not to be
    // negative; column + width could.
    Require(column >= 0 && row >= 0 && width <= source.Width - column && height <= source.Height - row,
            ErrBadParameter);
    OwnedBitmap copy(source, width, height, Palettes::Duplicate);
    CopyRectRows(copy, source, column, row);
    copy.Replace(target);
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_InitBitmap(BitmapRecord* bitmap, int width, int height, int bits) {
    return Guard([&] { InitBitmap(Required(bitmap, ErrNoBitmap), width, height, bits); });
}

int MV_API MV_CreateBitmap(BitmapRecord* bitmap, int memoryType, int width, int height, int bits, int colourOrder,
                           const RGBQUAD* palette, int viewPerspective) {
    return Guard([&] {
        // A grey bitmap has an ordinary 8-bit record; `bits` keeps BitsGrey, by which
        // SetInitialPalette picks the grey palette.
        InitBitmap(Required(bitmap), width, height, bits == BitsGrey ? 8 : bits);
        AllocateStorage(*bitmap, memoryType);
        // Until this is dismissed, a failure while making the palette frees the storage and any
        // palette already set.
        ScopeExit undo([&] { FreeBitmap(*bitmap); });
        if (IsDirectDepth(bits)) {
            bitmap->ColourOrder = colourOrder;
        } else {
            SetInitialPalette(*bitmap, bits, palette);
        }
        bitmap->ViewPerspective = viewPerspective;
        undo.Dismiss();
    });
}

int MV_API MV_FreeBitmap(BitmapRecord* bitmap) {
    return Guard([&] { FreeBitmap(Required(bitmap, ErrNoBitmap)); });
}

int MV_API MV_ChangeBitmapHeight(BitmapRecord* bitmap, int newHeight) {
    return Guard([&] { ChangeHeight(Allocated(bitmap), newHeight); });
}

void MV_API MV_CopyBitmapHandle(BitmapRecord* target, const BitmapRecord* source) {
    // Only the record is copied: both then name the same storage and palettes, which must be freed
    // through just one of them.
    if (target && source) *target = *source;
}

int MV_API MV_CopyBitmap(BitmapRecord* target, BitmapRecord* source) {
    return Guard([&] { CopyBitmap(Required(target, ErrNoBitmap), Allocated(source)); });
}

int MV_API MV_CopyBitmapRect(BitmapRecord* target, BitmapRecord* source, int column, int row, int width, int height) {
    return Guard([&] { CopyBitmapRect(Required(target, ErrNoBitmap), Allocated(source), column, row, width, height); });
}

int MV_API MV_CopyBitmapData(BitmapRecord* target, BitmapRecord* source) {
    return Guard([&] {
        const BitmapRecord& to = Allocated(target);
        const BitmapRecord& from = Allocated(source);
        // Depth, palette and view are not compared, so the bytes go over as they are.
        Require(to.Height >= from.Height && to.BytesPerLine >= from.BytesPerLine, ErrBadParameter);
        CopyRows(*target, *source, from.Height);
    });
}

int MV_API MV_FillBitmap(BitmapRecord* bitmap, COLORREF colour) {
    return Guard([&] {
        Bytes line(Allocated(bitmap).BytesPerLine);
        FillLineWithColor(*bitmap, colour, line, bitmap->Width);
        FillRows(*bitmap, line);
    });
}

int MV_API MV_ClearBitmap(BitmapRecord* bitmap) {
    return Guard([&] {
        // In a palette bitmap zero bytes select entry 0, whatever colour that is.
        const Bytes zeros(Allocated(bitmap).BytesPerLine);
        FillRows(*bitmap, zeros);
    });
}
