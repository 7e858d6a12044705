// Choosing the colours that suit a picture best.
#pragma once

#include "color/match.h"

namespace mivo {

struct OptimisedPalette {
    Palette entries{};  // in rising order of red, green, blue; zero where the picture needs no more
    // A MatchTable that knows the picture's own colours. Empty when the entries are the bitmap's own palette.
    Vector<uint32_t> matchTable;
};

// At most `colors` (1 to 256) entries: the bitmap's own if it has no more, else the means of the boxes that come of
// cutting its histogram of 15-bit colours again and again where it varies most.
OptimisedPalette MedianCutBuildPalette(BitmapRecord& bitmap, int colors);

}  // namespace mivo
