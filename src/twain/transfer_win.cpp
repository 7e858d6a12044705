/*
 * Fetches a ready image in one of two ways. TransferNative takes a whole DIB handle from the
 * source and converts it, while TransferStrips sets up a bitmap from the announced ImageInfo,
 * fills it from strips of memory and then settles its palette. Strips pass from ReceiveStrips,
 * which owns the buffer, to StripStore, which checks their bounds and rearranges the channels.
 * Storage must be allocated before the first strip arrives.
 */
#include "twain/transfer.h"

#include "core/lines.h"
#include "core/rows.h"
#include "display/dib.h"

namespace mivo::twain {
namespace {

// Puts strips into a bitmap. Nothing that the source says about them is taken on trust.
class StripStore {
public:
    StripStore(BitmapRecord& bitmap, const ImageInfo& info)
        : bitmap_(bitmap), rows_(bitmap), planar_(info.planar && bitmap.BitsPerPixel == 24) {}

    void Store(const ImageMemXfer& strip, ByteView buffer) {
        if (strip.rows == 0) return;
        const size_t size = CheckedRowSize(strip, buffer.size());
        // Planes arrive one after another, each beginning with a strip at the origin: plane_ goes
        // from 3 to 2 for red, then to 1 and 0. A first strip elsewhere leaves it at 3 and a
        // fourth plane makes it -1, and both are rejected.
        if (planar_ && strip.xOffset == 0 && strip.yOffset == 0) --plane_;
        Require(!planar_ || (plane_ >= 0 && plane_ < kPlanes), ErrBadImageSize);

        const auto start = static_cast<size_t>(int64_t{strip.xOffset} * bitmap_.BitsPerPixel / 8);
        for (uint32_t i = 0; i < strip.rows; ++i) {
            const ByteView bytes = buffer.subspan(i * strip.bytesPerRow, size);
            rows_.Edit(strip.yOffset + i, [&](ByteSpan row) { StoreRow(bytes, row.subspan(start), strip.columns); });
        }
    }

private:
    static constexpr int kPlanes = 3;

    size_t CheckedRowSize(const ImageMemXfer& strip, size_t bufferSize) const {
        // The sums are made in 64 bits, because in 32 bits an offset near the maximum would wrap
        // to a small number and pass.
        Require(int64_t{strip.xOffset} + strip.columns <= bitmap_.Width &&
                    int64_t{strip.yOffset} + strip.rows <= bitmap_.Height,
                ErrBadImageSize);
        const size_t size = RowBytes(strip.columns, planar_ ? 8 : bitmap_.BitsPerPixel);
        // The last row may lack its padding: 10 rows of 300 bytes at a stride of 304 need 9 * 304
        // + 300 = 3036. Store has already returned for 0 rows, so rows - 1 cannot wrap.
        Require(uint64_t{strip.rows - 1} * strip.bytesPerRow + size <= bufferSize, ErrBadImageSize);
        return size;
    }

    // TWAIN sends red first, and the bitmap has it last.
    void StoreRow(ByteView bytes, ByteSpan row, int columns) const {
        if (planar_) {
            // With plane_ at 2, pixel 4 goes to byte 3 * 4 + 2 = 14, its red.
            for (int x = 0; x < columns; ++x) row[kPlanes * x + plane_] = bytes[x];
            return;
        }
        CopyBytes(row, bytes);
        if (bitmap_.BitsPerPixel == 24) SwapRedBlue(row, columns, 24);
    }

    BitmapRecord& bitmap_;
    BitmapRows rows_;
    bool planar_;
    int plane_ = kPlanes;
};

void ReceiveStrips(Source& source, const ImageInfo& info, BitmapRecord& bitmap) {
    SetupMemXfer setup = {};
    source.Demand(Data::SetupMemXfer, Message::Get, &setup);
    Bytes buffer(CheckedSize(RoundUp<int64_t>(setup.preferred, 4), ErrNoMemory));
    StripStore store(bitmap, info);
    ImageMemXfer strip;
    std::memset(&strip, 0xFF, sizeof strip);
    for (Result result = Result::Success; result != Result::XferDone;) {
        // Set anew for each strip, as the source writes into the same record.
        strip.memoryFlags = kAppOwnsPointer;
        strip.memoryLength = setup.preferred;
        strip.memory = buffer.data();
        result = source.Send(Data::ImageMemXfer, Message::Get, &strip);
        // XferDone comes with the last strip, which still has to be stored.
        if (result != Result::XferDone) source.Owner().Expect(result);
        store.Store(strip, buffer);
    }
}

OwnedPalette ReceivePalette(Source& source, int count) {
    Palette8 sent = {};
    source.Demand(Data::Palette8, Message::Get, &sent);
    Palette palette{};
    // A source may send fewer colours than the palette has, and the rest stay black.
    for (int i = 0; i < std::min<int>(sent.count, count); ++i) {
        const auto [index, first, second, third] = sent.colors[i];
        const Rgb color = {first, second, third};
        // Cyan, magenta and yellow are the complements of red, green and blue: 255, 0, 0 becomes
        // 0, 255, 255.
        const Rgb complement = ToRgb(~ToColorRef(color));
        palette[i] = ToQuad(sent.type == PaletteType::Rgb   ? color
                            : sent.type == PaletteType::Cmy ? complement
                                                            : Grey(first));
    }
    return CreatePaletteFromRgbQuads(PaletteView(palette).first(count));
}

void ApplyPalette(Source& source, int pixelType, BitmapRecord& bitmap) {
    const int bits = bitmap.BitsPerPixel;
    if (!IsPaletteDepth(bits) || (pixelType != TwainPixelGrey && pixelType != TwainPixelPalette)) return;
    DeletePalettes(bitmap);
    UsePalette(bitmap,
               pixelType == TwainPixelGrey ? CreateGreyPalette(bits) : ReceivePalette(source, bitmap.ColourCount));
    SetFlag(bitmap, BmpFlagFilePalette, true);
    SetFlag(bitmap, BmpFlagGreyPalette, bits == 8 && GetGreyRampKind(bitmap) == GreyRampKind::Rising);
}

}  // namespace

bool TransferNative(Source& source, BitmapRecord& bitmap) {
    HGLOBAL handle = nullptr;
    const Result result = source.Send(Data::ImageNativeXfer, Message::Get, &handle);
    if (result == Result::Cancel) return false;
    if (result != Result::XferDone) Fail(source.Owner().LastError());
    OwnedGlobal dib(handle);
    ChangeFromDib(bitmap, handle);
    std::ignore = dib.release();
    return true;
}

// Strips of 16 or 32 bits hold grey of 16 bits, CMYK, or R,G,B and a fourth byte: never the pixels of such a bitmap.
void TransferStrips(Source& source, const ImageInfo& info, BitmapRecord& bitmap) {
    InitBitmap(bitmap, info.width, info.length, info.bitsPerPixel);
    Require(IsPaletteDepth(bitmap.BitsPerPixel) || bitmap.BitsPerPixel == 24, ErrBitsPerPixel);
    AllocateStorage(bitmap);
    // Frees the storage if a later step throws, so that no half-filled bitmap is left to the
    // caller. Dismiss ends this once the palette is in place.
    ScopeExit undo([&] { FreeBitmap(bitmap); });
    // A starting palette, which ApplyPalette replaces for grey and palette images.
    if (IsPaletteDepth(bitmap.BitsPerPixel)) UseFixedPalette(bitmap);
    bitmap.ViewPerspective = ViewTopDown;
    bitmap.XResolution = info.xResolution.whole;
    bitmap.YResolution = info.yResolution.whole;
    ReceiveStrips(source, info, bitmap);
    ApplyPalette(source, info.pixelType, bitmap);
    undo.Dismiss();
}

}  // namespace mivo::twain
