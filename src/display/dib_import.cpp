#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/rows.h"
#include "core/screen.h"
#include "core/settings.h"
#include "core/units.h"
#include "display/dib.h"
#include "display/rect.h"

namespace mivo {
namespace {

using Masks = std::array<DWORD, 3>;  // red, green, blue
constexpr Masks kMasks555 = {0x7C00, 0x03E0, 0x001F};
constexpr Masks kMasks565 = {0xF800, 0x07E0, 0x001F};
constexpr Masks kMasks888 = {0xFF0000, 0x00FF00, 0x0000FF};

constexpr size_t kLongestHeader = 124;  // BITMAPV5HEADER

// The width, height, planes and depth of the long forms end here. So the shortest of them, the OS/2 2.x header cut
// short, has 16 bytes.
constexpr DWORD kShortestLongHeader = offsetof(BITMAPINFOHEADER, biCompression);

// A DIB's header, in its 40-byte form whichever it had, and the bytes that it heads.
class Dib {
public:
    // Any header but the core one is read as the 40-byte form, and is taken to be at least `leastSize` long. One too
    // short to hold the size of the picture is ErrBadParameter, as the fields read for it would be bytes that follow;
    // the fields that a longer one lacks (an OS/2 2.x header cut short) are 0, as in a BMP file.
    explicit Dib(ByteView bytes, DWORD leastSize = 0) : bytes_(bytes) {
        const auto size = Read<DWORD>(0);
        if (size == sizeof(BITMAPCOREHEADER)) {
            const auto core = Read<BITMAPCOREHEADER>(0);
            header_ = {size, core.bcWidth, core.bcHeight, core.bcPlanes, core.bcBitCount};
        } else {
            const DWORD held = std::max(size, leastSize);
            Require(held >= kShortestLongHeader, ErrBadParameter);
            const ByteView fields = At(0, std::min<size_t>(held, sizeof header_));
            std::memcpy(&header_, fields.data(), fields.size());  // those that a short header lacks stay 0
            header_.biSize = held;
        }
        if (header_.biSize != sizeof header_) header_.biXPelsPerMeter = header_.biYPelsPerMeter = 0;
    }

    const BITMAPINFOHEADER& Header() const { return header_; }
    int Width() const { return header_.biWidth; }
    int Height() const { return Saturated(std::abs(int64_t{header_.biHeight})); }
    int Bits() const { return header_.biBitCount; }
    bool IsEmpty() const { return Width() <= 0 || Height() == 0; }
    bool IsTopDown() const { return header_.biHeight < 0; }

    // The masks follow a 40-byte header, and lie at the same place inside the longer ones.
    bool HasMasks(const Masks& masks) const {
        return header_.biCompression == BI_BITFIELDS && Read<Masks>(sizeof header_) == masks;
    }

    // A true-colour DIB may have a table too, as a hint for shallow devices.
    int DibColorCount() const {
        Require(header_.biClrUsed <= kMaxColors, ErrBadParameter);
        return header_.biClrUsed != 0 ? static_cast<int>(header_.biClrUsed) : ColorsAtDepth(Bits());
    }

    Palette Colors() const {
        Palette colors{};
        const int count = std::min(DibColorCount(), ColorsAtDepth(Bits()));
        for (int i = 0; i < count; ++i) {
            const auto entry = Read<RGBTRIPLE>(EntryOffset(i));
            colors[i] = {entry.rgbtBlue, entry.rgbtGreen, entry.rgbtRed, 0};
        }
        return colors;
    }

    int PixelBytes() const { return CheckedSize(int64_t{GetBytesPerLine(Width(), Bits())} * Height()); }

    ByteView PackedPixels() const { return At(EntryOffset(DibColorCount()), PixelBytes()); }

private:
    uint64_t EntryOffset(int entry) const {
        const size_t masksEnd = header_.biCompression == BI_BITFIELDS ? sizeof header_ + sizeof(Masks) : 0;
        const size_t entrySize = header_.biSize == sizeof(BITMAPCOREHEADER) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
        return std::max<uint64_t>(header_.biSize, masksEnd) + entry * entrySize;
    }

    // The one way to the bytes.
    ByteView At(uint64_t offset, size_t size) const {
        Require(offset + size <= bytes_.size(), ErrBadParameter);
        return bytes_.subspan(static_cast<size_t>(offset), size);
    }

    template <class T>
    T Read(uint64_t offset) const {
        return LoadUnaligned<T>(At(offset, sizeof(T)).data());
    }

    ByteView bytes_;
    BITMAPINFOHEADER header_{};
};

int DotsPerInch(LONG pixelsPerMetre, int screenCapability) {
    return pixelsPerMetre > 0 ? ToDotsPerInch(pixelsPerMetre) : GetDeviceCaps(WindowDc(), screenCapability);
}

// Gives the record all but its storage. Whatever is wrong with the DIB is found before the record is touched.
void Describe(BitmapRecord& bitmap, const Dib& dib) {
    const Palette colors = dib.Colors();
    InitBitmap(bitmap, dib.Width(), dib.Height(), dib.Bits());
    bitmap.XResolution = DotsPerInch(dib.Header().biXPelsPerMeter, LOGPIXELSX);
    bitmap.YResolution = DotsPerInch(dib.Header().biYPelsPerMeter, LOGPIXELSY);
    if (IsPaletteDepth(dib.Bits())) {
        UsePalette(bitmap, CreatePaletteFromRgbQuads(PaletteView(colors).first(bitmap.ColourCount)));
    }
}

void Narrow565(ByteSpan line, int width) {
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = RawPixel<16>::Get(line.data(), x);
        RawPixel<16>::Put(line.data(), x, (pixel >> 1 & (kMasks555[0] | kMasks555[1])) | (pixel & kMasks555[2]));
    }
}

void Import(BitmapRecord& bitmap, const Dib& dib, ByteView pixels) {
    const bool narrow = dib.HasMasks(kMasks565);
    Describe(bitmap, dib);
    ScopeExit undo([&] { FreeBitmap(bitmap); });
    AllocateStorage(bitmap);
    BitmapRows rows(bitmap);
    const size_t stride = bitmap.BytesPerLine;
    for (int k = 0; k < bitmap.Height; ++k) {
        const int row = dib.IsTopDown() ? bitmap.Height - 1 - k : k;
        rows.Write(row, pixels.subspan(k * stride, stride));
        if (narrow) rows.Edit(row, [&](ByteSpan line) { Narrow565(line, bitmap.Width); });
    }
    undo.Dismiss();
}

// ---- Changing ----

void CheckChangeable(const Dib& dib) {
    Require(!dib.IsEmpty(), ErrBadParameter);
    Require(dib.Header().biPlanes == 1, ErrDibPlanes);
    Require(dib.Header().biCompression == BI_RGB, ErrDibCompressed);
    Require(IsPaletteDepth(dib.Bits()) || dib.Bits() == 24, ErrDibBits);
}

// Returns whether the pixels now start the block, which is to become the storage: Win32s has little memory to spare.
bool TakePixels(BitmapRecord& bitmap, ByteSpan block) {
    const Dib dib(block);
    CheckChangeable(dib);
    const ByteView pixels = dib.PackedPixels();
    if (!settings.win32s || dib.IsTopDown()) {
        Import(bitmap, dib, pixels);
        return false;
    }
    Describe(bitmap, dib);
    CopyBytes(block, pixels);
    return true;
}

void AdoptAsStorage(BitmapRecord& bitmap, HGLOBAL block) {
    HGLOBAL shrunk = GlobalReAlloc(block, bitmap.ImageSize, GMEM_MOVEABLE);
    bitmap.StorageHandle = shrunk ? shrunk : block;
    SetFlag(bitmap, BmpFlagAllocated | BmpFlagMemory, true);
}

// ---- Converting ----

void CheckConvertible(const Dib& dib) {
    const bool plain = dib.Header().biCompression == BI_RGB ||
                       (dib.Bits() == 16 && (dib.HasMasks(kMasks555) || dib.HasMasks(kMasks565))) ||
                       (dib.Bits() == 32 && dib.HasMasks(kMasks888));
    Require(plain, ErrDibCompressed);
    Require(IsDepth(dib.Bits()), ErrBitsPerPixel);  // as a bitmap of that depth cannot be made
    Require(!dib.IsEmpty(), ErrBadImageSize);
}

void ImportConverted(BitmapRecord& bitmap, const Dib& dib, ByteView pixels) {
    Import(bitmap, dib, pixels);
    bitmap.ColourOrder = OrderBgr;
    bitmap.InfoHeader.biClrUsed = 0;
}

// Without a block to check against, the header is taken at its word, within what a BITMAPINFO can be. So its size may
// have been left unset.
void ConvertFromDib(BitmapRecord& bitmap, const BITMAPINFO* info, const void* pixels) {
    Require(info && pixels, ErrBadParameter);
    const Dib dib(ByteView(reinterpret_cast<const uint8_t*>(info), kLongestHeader + sizeof(Palette)),
                  sizeof info->bmiHeader);
    CheckConvertible(dib);
    ImportConverted(bitmap, dib, ByteView(static_cast<const uint8_t*>(pixels), dib.PixelBytes()));
}

}  // namespace

void ChangeFromDib(BitmapRecord& bitmap, HGLOBAL dib) {
    const bool adopt = TakePixels(bitmap, LockedGlobal(dib).Bytes());
    if (adopt) {
        AdoptAsStorage(bitmap, dib);
    } else {
        GlobalFree(dib);
    }
    SetFlag(bitmap, BmpFlagGreyPalette, IsPaletteDepth(bitmap.BitsPerPixel) && IsGreyColorTable(ColorsOf(bitmap)));
}

void ConvertFromPackedDib(BitmapRecord& bitmap, ByteView bytes) {
    const Dib dib(bytes);
    CheckConvertible(dib);
    ImportConverted(bitmap, dib, dib.PackedPixels());
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_ChangeFromDIB(BitmapRecord* bitmap, HGLOBAL dib) {
    return Guard([&] { ChangeFromDib(Required(bitmap), dib); });
}

int MV_API MV_ConvertFromDIB(BitmapRecord* bitmap, const BITMAPINFO* info, const void* pixels) {
    return Guard([&] { ConvertFromDib(Required(bitmap, ErrNoBitmap), info, pixels); });
}
