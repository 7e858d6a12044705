// Rectangles. Their edges are 32-bit and come from callers, so their extents need 64.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "mivo.h"

namespace mivo {

constexpr int64_t WidthOf(const RECT& rect) {
    return int64_t{rect.right} - rect.left;
}
constexpr int64_t HeightOf(const RECT& rect) {
    return int64_t{rect.bottom} - rect.top;
}

constexpr bool RectIsEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

constexpr RECT IntersectRects(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A null clip cuts nothing off.
constexpr RECT Clipped(const RECT& rect, const RECT* clip) {
    return clip ? IntersectRects(rect, *clip) : rect;
}

constexpr LONG Saturated(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Edges that 32 bits cannot hold go to the nearest value that they can.
constexpr RECT RectAt(int64_t left, int64_t top, int64_t width, int64_t height) {
    return {Saturated(left), Saturated(top), Saturated(left + width), Saturated(top + height)};
}

constexpr RECT BoundsOf(const BitmapRecord& bitmap) {
    return {0, 0, bitmap.Width, bitmap.Height};
}

// MulDiv for extents of up to 33 bits, without its overflow. The denominator is positive.
int64_t ScaleRounded(int64_t extent, int numerator, int denominator);

// Shrinks the rectangle towards its top left corner until it has the aspect. An aspect that is not positive leaves it.
void FitRectToAspect(RECT& rect, int aspectX, int aspectY);

// Where the bitmap asks to be painted.
RECT DisplayRectOf(const BitmapRecord& bitmap);

// Where the bitmap is printed on a page of this size. A zero in the request is filled in as MV_PrintBitmapExt says.
struct PrintRequest {
    int x;
    int y;
    int width;
    int height;
};
RECT PlaceOnPage(const BitmapRecord& bitmap, const PrintRequest& request, int pageWidth, int pageHeight);

}  // namespace mivo
