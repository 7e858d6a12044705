// Changing one line of pixels from any depth, colour order and palette to any other.
#pragma once

#include <algorithm>

#include "core/bitmap.h"

namespace mivo {

struct PixelFormat {
    int bits;              // BitsGrey, 1, 4, 8, 16, 24 or 32
    int order = OrderBgr;  // above 8 bits
    Palette palette{};     // at 1, 4 and 8 bits
};

PixelFormat FormatOf(const BitmapRecord& bitmap);

// The bits that a pixel of this depth takes in a line.
constexpr int StoredBits(int bits) {
    return bits == BitsGrey ? 8 : bits;
}

// Chooses its tables and its loop once, and allocates nothing. ErrBadParameter for a depth that does not exist.
class LineConverter {
public:
    LineConverter(const PixelFormat& from, const PixelFormat& to);

    // Whether Convert merely copies.
    bool IsIdentity() const { return routine_ == nullptr; }

    // The two lines start at the same address or do not overlap. A colour that the target's palette lacks becomes its
    // nearest entry, by a search for each pixel: a Ditherer is much faster at that.
    void Convert(ByteView source, ByteSpan target, int width) const;

    struct Tables {
        std::array<uint32_t, kMaxColors> pixels;  // the target's pixel for each index or grey level of the source
        Palette palette;                          // the target's
    };
    using Routine = void (*)(const Tables& tables, const uint8_t* source, uint8_t* target, size_t width);

private:
    int sourceBits_;
    int targetBits_;
    Tables tables_;
    Routine routine_;
};

// The grey of each of the bitmap's pixels, as MV_GrayScaleBitmap and the operations built on it take it. ErrNoBitmap
// for a palette image without a colour, which has no grey to give.
LineConverter GreyConverter(const BitmapRecord& bitmap);

// For each source entry the nearest target entry. An empty palette stands for the 256 grey levels.
using PaletteTranslation = std::array<uint8_t, kMaxColors>;
PaletteTranslation BuildPaletteTranslation(PaletteView source, PaletteView target);

// Makes pixels of 2 or 4 bytes into pixels of 3, in place and in the colour order that they have, as the file readers
// do it: a 5-bit field other than 0 is filled up with ones.
void ConvertPixelBytes(ByteSpan line, int pixels, int sourceBytes);

// Stores pixelAt(0), pixelAt(1), ... and keeps the spare bits of a last partial byte. A byte is stored only once all
// its pixels have been fetched.
template <int Bits, class PixelAt>
void StorePixels(uint8_t* line, size_t width, PixelAt pixelAt) {
    size_t x = 0;
    if constexpr (Bits < 8) {
        constexpr size_t kPerByte = 8 / Bits;
        for (; x + kPerByte <= width; x += kPerByte) {
            unsigned byte = 0;
            for (size_t i = 0; i < kPerByte; ++i) byte = byte << Bits | pixelAt(x + i);
            line[x / kPerByte] = static_cast<uint8_t>(byte);
        }
    }
    for (; x < width; ++x) RawPixel<Bits>::Put(line, x, pixelAt(x));
}

}  // namespace mivo
