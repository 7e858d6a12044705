// Counting the pixels at each level.
#pragma once

#include <array>

#include "processing/arithmetic.h"

namespace mivo {

// A bitmap of 1 bit can have more pixels than 32 bits count.
using Histogram = std::array<uint64_t, kLevels>;

// Of a ColourChannel. Reports progress from 0 to `lastPercent`.
Histogram ComputeHistogram(BitmapRecord& bitmap, unsigned channel, int lastPercent);

}  // namespace mivo
