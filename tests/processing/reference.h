// What the plain, pixel-by-pixel references of these tests share. Their images are in storage order: y is a row.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/pictures.h"

namespace mivo::test {

struct Size {
    int width;
    int height;
};

// Calls check(bitmap) with a new picture in each layout and size.
void ForEachPicture(const std::vector<Size>& sizes, const std::function<void(Bitmap&)>& check);

Bitmap CopyOf(BitmapRecord& bitmap);

Image MakeImage(int width, int height, const std::function<COLORREF(int x, int y)>& pixel);

// A colour from its channels: 0 is red, 1 green and 2 blue.
COLORREF FromChannels(const std::function<int64_t(int channel)>& level);

inline int Channel(COLORREF color, int channel) {
    return color >> 8 * channel & 255;
}

inline int GreyOf(COLORREF color) {
    return (2 * Channel(color, 0) + 5 * Channel(color, 1) + Channel(color, 2) + 4) / 8;
}

// With the edge pixels repeated all round.
COLORREF ClampedAt(const Image& image, int64_t x, int64_t y);

Image Flipped(const Image& image);

// Between storage order and top line first, either way.
Image Upright(const BitmapRecord& bitmap, const Image& image);

// The numbers that are stored, spare bits and all; and the colours that they stand for.
Image RawOf(BitmapRecord& bitmap);
Image ColorsOf(BitmapRecord& bitmap);

// Sets the spare bit or byte of some direct pixels.
void DirtySpareBits(BitmapRecord& bitmap);

// The numbers that the bitmap should store for these colours, when they are written to it from y = 0 on.
Image Encoded(BitmapRecord& bitmap, const Image& colors, bool ditherGrey = false);

}  // namespace mivo::test
