/*
 * Fills, mirrors, inverts and shifts single rows in place, and exchanges their red and blue. Each
 * operation picks the pixel format once and then loops over the row. Depths below 8 bits are
 * handled as whole bytes, since several pixels share one, while deeper formats go pixel by pixel.
 * The caller supplies a span long enough for the pixels it names.
 */
#include "core/lines.h"

#include <algorithm>

#include "core/palette.h"
#include "core/pixels.h"

namespace mivo {
namespace {

// Spreads one index over a whole byte, so that filling bytes fills pixels: at 4 bits index 0xA
// becomes 0xAA, and at 1 bit a nonzero index becomes 0xFF.
void FillWithIndex(ByteSpan line, int bits, unsigned index) {
    if (bits == 1) index = index != 0 ? 0xFF : 0;
    if (bits == 4) index = (index & 0xF) * 0x11;
    std::ranges::fill(line, static_cast<uint8_t>(index));
}

void MirrorPacked(ByteSpan line, int width, int bits) {
    // Reversing the bytes and then the pixels inside each mirrors the row, but brings the unused
    // bits of the last byte to the front. The final shift removes them: 10 pixels of 1 bit use 2
    // bits of the second byte, so the line moves 6 to the left. The span must end with the row's
    // last used byte, or whole padding bytes would come to the front too.
    std::ranges::reverse(line);
    for (uint8_t& byte : line) byte = bits == 1 ? kReversedBits[byte] : static_cast<uint8_t>(byte << 4 | byte >> 4);
    ShiftLineLeft(line, (8 - width % 8 * bits % 8) % 8);
}

template <class Pixel>
void MirrorWhole(uint8_t* line, int width) {
    for (int left = 0, right = width - 1; left < right; ++left, --right) {
        const uint32_t pixel = Pixel::Get(line, left);
        Pixel::Put(line, left, Pixel::Get(line, right));
        Pixel::Put(line, right, pixel);
    }
}

// Exchanges the two fields of `Width` bits that lie either side of green.
template <int Bits, int Width>
void SwapOuterFields(uint8_t* line, size_t pixels) {
    // For 5-bit fields the masks are 0x1F and 0x7C00, so a pixel of 0x001F becomes 0x7C00. Bits
    // outside both masks pass unchanged.
    constexpr uint32_t kLow = (1u << Width) - 1;
    constexpr uint32_t kHigh = kLow << 2 * Width;
    for (size_t x = 0; x < pixels; ++x) {
        const uint32_t pixel = RawPixel<Bits>::Get(line, x);
        RawPixel<Bits>::Put(line, x,
                            (pixel & ~(kLow | kHigh)) | (pixel & kLow) << 2 * Width | (pixel & kHigh) >> 2 * Width);
    }
}

}  // namespace

void InvertBytes(ByteSpan line) {
    for (uint8_t& byte : line) byte = static_cast<uint8_t>(~byte);
}

void ShiftLineLeft(ByteSpan line, int bits) {
    if (bits == 0 || line.empty()) return;
    // Going forwards lets this work in place, because line[i + 1] still has its old bits when
    // line[i] takes them.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        line[i] = static_cast<uint8_t>(line[i] << bits | line[i + 1] >> (8 - bits));
    }
    line.back() = static_cast<uint8_t>(line.back() << bits);
}

void FillLineWithColor(const BitmapRecord& bitmap, COLORREF color, ByteSpan line, int pixels) {
    const int bits = bitmap.BitsPerPixel;
    if (IsPaletteDepth(bits)) {
        HPALETTE palette = ActivePalette(bitmap);
        // Whole bytes are filled, so unused bits after the last pixel are set as well. Without a
        // palette the index is 0.
        FillWithIndex(line.first(RowBytes(pixels, bits)), bits, palette ? GetNearestPaletteIndex(palette, color) : 0);
        return;
    }
    WithDirectFormat(bits, bitmap.ColourOrder, [&](auto format) {
        for (int x = 0; x < pixels; ++x) format.Put(line.data(), x, ToRgb(color));
    });
}

void MirrorLine(const BitmapRecord& bitmap, ByteSpan line) {
    WithDepth(bitmap.BitsPerPixel, [&]<class Pixel>(Pixel) {
        if constexpr (Pixel::kBits < 8) {
            MirrorPacked(line.first(RowBytes(bitmap.Width, Pixel::kBits)), bitmap.Width, Pixel::kBits);
        } else {
            MirrorWhole<Pixel>(line.data(), bitmap.Width);
        }
    });
}

void SwapRedBlue(ByteSpan line, int pixels, int bits) {
    uint8_t* const bytes = line.data();
    if (bits == 16) SwapOuterFields<16, 5>(bytes, pixels);
    if (bits == 32) SwapOuterFields<32, 8>(bytes, pixels);
    if (bits == 24) {
        // Three-byte pixels have no spare byte, so the outer bytes are exchanged directly.
        for (size_t x = 0; x < static_cast<size_t>(pixels); ++x) std::swap(bytes[3 * x], bytes[3 * x + 2]);
    }
}

}  // namespace mivo
