// Between pixels of several bytes and planes, each of which holds one of those bytes of every pixel.
#pragma once

#include "core/memory.h"

namespace mivo {

// Puts the plane into byte `channel` of each of the row's pixels.
inline void SpreadPlane(ByteView plane, ByteSpan row, size_t channel, size_t pixelSize) {
    for (size_t x = 0; x < row.size() / pixelSize; ++x) row[x * pixelSize + channel] = plane[x];
}

// The reverse.
inline void GatherPlane(ByteSpan plane, ByteView row, size_t channel, size_t pixelSize) {
    for (size_t x = 0; x < row.size() / pixelSize; ++x) plane[x] = row[x * pixelSize + channel];
}

}  // namespace mivo
