// The frame of the operations that replace each colour by another, whatever its neighbours are.
#pragma once

#include "core/palette.h"

namespace mivo {

// Changes pixels of three bytes in place.
using ColorChange = FunctionRef<void(ByteSpan pixels, ChannelOrder order)>;

// Applies the change to every row or, up to 8 bits, to the palette, whose entry flags it keeps or drops. Reports
// progress from `firstPercent` to 100.
void Recolor(BitmapRecord& bitmap, ColorChange change, EntryFlags flags, int firstPercent = 0);

}  // namespace mivo
