// The work that the lossy bilevel modes do on pixels. All rows of a call have `width` pixels.
#pragma once

#include "core/pixels.h"

namespace mivo {

// Reads a row's pixels by column.
struct BitRow {
    int operator[](int x) const { return static_cast<int>(RawPixel<1>::Get(bytes.data(), x)); }

    ByteView bytes;
};

// Closes gaps and trims ends of a pixel or two that the neighbouring rows do not share. The margins stay as they are.
void CleanRow(BitRow above, ByteSpan row, BitRow below, int width);

// Whether the row has no stroke of 0 bits that one of its neighbours lacks.
bool CanLeaveOut(BitRow above, BitRow row, BitRow below, int width);

// Makes up a row that was left out.
void RebuildRow(BitRow above, ByteSpan row, BitRow below, int width);

}  // namespace mivo
