// Small operations on one row in its own pixel format.
#pragma once

#include <array>

#include "core/memory.h"

namespace mivo {

// Each byte with its bits in the opposite order.
inline constexpr auto kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) table[byte] |= (byte >> bit & 1) << (7 - bit);
    }
    return table;
}();

void InvertBytes(ByteSpan line);

// Moves the whole line up to 7 bits towards its start. Zeros come in at its end.
void ShiftLineLeft(ByteSpan line, int bits);

// Sets the first pixels to a colour in the bitmap's format; up to 8 bits, to its nearest palette entry.
void FillLineWithColor(const BitmapRecord& bitmap, COLORREF color, ByteSpan line, int pixels);

// Reverses the order of the pixels in one of the bitmap's rows.
void MirrorLine(const BitmapRecord& bitmap, ByteSpan line);

// Turns either colour order into the other, keeping the spare bit or byte. Does nothing up to 8 bits.
void SwapRedBlue(ByteSpan line, int pixels, int bits);

}  // namespace mivo
