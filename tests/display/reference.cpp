/*
 * Works out in plain arithmetic what a paint should leave on a device, for tests to compare pixel
 * by pixel. One half maps a bitmap into a target rectangle with both clips applied, the other
 * reduces an image to the fixed palette by ordered dithering or error diffusion. Both take their
 * image by value and return the changed copy, so their calls can be chained. The display mode is
 * set through a scoped object, which puts the old one back when it ends.
 */
#include "display/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "color/screens.h"

namespace mivo::test {
namespace {

using Channels = std::array<int, 3>;  // red, green, blue

// Rectangles that do not overlap give one that IsEmpty() recognises, with its right or bottom edge
// not beyond the opposite one.
RECT Cut(RECT rect, const std::optional<RECT>& clip) {
    if (!clip) return rect;
    return {std::max(rect.left, clip->left), std::max(rect.top, clip->top), std::min(rect.right, clip->right),
            std::min(rect.bottom, clip->bottom)};
}

bool IsEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// With 8 bits the index packs red, green and blue into 3, 3 and 2 bits: (255, 128, 64) gives 224 +
// 16 + 1 = 241. With 4 bits a dark pixel is 0 and the others are 9 to 15, so (200, 0, 0) at
// threshold 127 gives 9.
int IndexOf(Channels color, int bits, int threshold) {
    const auto [red, green, blue] = color;
    if (bits == 1) return (5 * green + 2 * red + blue + 4) / 8 > threshold;
    if (bits == 8) return red / 32 * 32 + green / 32 * 4 + blue / 64;
    const int lit = (red > threshold) + 2 * (green > threshold) + 4 * (blue > threshold);
    return lit ? 8 + lit : 0;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rects& rects) {
    for (const std::optional<RECT>& rect : {{rects.target}, rects.targetClip, rects.source, rects.sourceClip}) {
        if (rect) out << rect->left << ',' << rect->top << ',' << rect->right << ',' << rect->bottom;
        out << "; ";
    }
    return out;
}

Image Blank(int width, int height, COLORREF color) {
    return {width, height, std::vector<COLORREF>(width * height, color)};
}

Image Painted(Image device, BitmapRecord& bitmap, const Rects& rects) {
    const RECT bounds = {0, 0, bitmap.Width, bitmap.Height};
    RECT s = rects.source.value_or(bounds);
    RECT c = Cut(Cut(s, rects.sourceClip), bounds);
    const RECT d = rects.target;
    const RECT k = Cut(d, rects.targetClip);
    // Beyond this line neither source nor target has a zero or negative size, so no divisor below
    // is zero.
    if (IsEmpty(c) || IsEmpty(k)) return device;
    for (RECT* rect : {&s, &c}) {  // from storage rows to lines
        if (bitmap.ViewPerspective == ViewTopDown) break;
        *rect = {rect->left, bitmap.Height - rect->bottom, rect->right, bitmap.Height - rect->top};
    }

    // The clipped edges on the device, times the size of the source.
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    const int64_t left = std::max((c.left - s.left) * dw + d.left * sw, k.left * sw);
    const int64_t right = std::min((c.right - s.left) * dw + d.left * sw, k.right * sw);
    const int64_t top = std::max((c.top - s.bottom) * dh + d.bottom * sh, k.top * sh);
    const int64_t bottom = std::min((c.bottom - s.bottom) * dh + d.bottom * sh, k.bottom * sh);

    const Image picture = ImageOf(bitmap);
    for (int y = std::max<int>(top / sh, 0); y < std::min<int>(bottom / sh, device.height); ++y) {
        for (int x = std::max<int>(left / sw, 0); x < std::min<int>(right / sw, device.width); ++x) {
            const int column = s.left + (left - d.left * sw + (x - left / sw) * sw) / dw;
            const int line = s.bottom - 1 - (d.bottom * sh - bottom + (bottom / sh - 1 - y) * sh) / dh;
            device.At(x, y) = picture.At(column, line);
        }
    }
    return device;
}

Image Reduced(Image image, int bits, unsigned mode) {
    RGBQUAD palette[256];
    MV_GetFixedPalette(palette, bits);
    const Screen& screen = bits == 1 && (mode & DispClusteredScreen) ? kClusteredDotScreen : kOrderedDitherMatrix;
    const bool ordered = mode & DispOrderedDither;
    // Entry y + 1 belongs to image row y, because the rows are worked from the bottom up and pass
    // their errors on to y - 1. The margins take what would fall outside the image.
    std::vector errors(image.height + 1, std::vector<Channels>(image.width + 2));  // with a margin
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const int threshold = ordered ? screen[y % 8][x % 8] : 127;
            Channels color;
            for (int c = 0; c < 3; ++c) {
                // Errors are kept in sixteenths (7 + 3 + 5 + 1) and divided only when used. With 8
                // bits the screen shifts the colour instead: threshold 0 gives -16 and 255 gives
                // 15. With fewer bits IndexOf() compares with the threshold itself.
                const int bias = !ordered ? errors[y + 1][x + 1][c] / 16 : bits == 8 ? threshold / 8 - 16 : 0;
                color[c] = std::clamp<int>((image.At(x, y) >> 8 * c & 255) + bias, 0, 255);
            }
            const RGBQUAD entry = palette[IndexOf(color, bits, threshold)];
            image.At(x, y) = RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
            for (int c = 0; c < 3; ++c) {
                const int error = color[c] - static_cast<int>(image.At(x, y) >> 8 * c & 255);
                errors[y + 1][x + 2][c] += 7 * error;
                errors[y][x][c] += 3 * error;
                errors[y][x + 1][c] += 5 * error;
                errors[y][x + 2][c] += error;
            }
        }
    }
    return image;
}

// MV_SetDisplayMode() answers with the mode it replaces: here the one to put back later, in the
// destructor the one that should still be `mode_`.
ScopedMode::ScopedMode(unsigned mode) : mode_(mode), before_(MV_SetDisplayMode(~0u, mode)) {}

ScopedMode::~ScopedMode() {
    EXPECT_EQ(MV_SetDisplayMode(~0u, before_), mode_);
}

}  // namespace mivo::test
