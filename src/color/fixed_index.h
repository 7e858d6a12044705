// The entries of the fixed palettes that stand for a colour, found by formula.
#pragma once

#include "core/pixels.h"

namespace mivo {

constexpr Rgb Shifted(Rgb color, int red, int green, int blue) {
    return {ClampLevel(color.red + red), ClampLevel(color.green + green), ClampLevel(color.blue + blue)};
}

// The entry of the fixed palette for a colour. At 4 bits only black and the seven bright entries are used.
template <int Bits>
constexpr unsigned FixedIndexFor(Rgb color, int threshold = kMidLevel - 1) {
    if constexpr (Bits == 1) {
        return GreyValue(color) > threshold;
    } else if constexpr (Bits == 4) {
        const unsigned lit = (color.red > threshold) | (color.green > threshold) << 1 | (color.blue > threshold) << 2;
        return lit != 0 ? 8 + lit : 0;
    } else {
        return (color.red & 0xE0) | (color.green & 0xE0) >> 3 | color.blue >> 6;
    }
}

template <int Bits>
constexpr unsigned OrderedIndexFor(Rgb color, int threshold) {
    if constexpr (Bits == 8) {
        const int bias = (threshold >> 3) - 16;  // up to half a step of red or green, either way
        color = Shifted(color, bias, bias, bias);
    }
    return FixedIndexFor<Bits>(color, threshold);
}

}  // namespace mivo
