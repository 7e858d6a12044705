/*
 * Works out where a bitmap is painted and where it lands on a printed page. Extents stay in 64
 * bits until RectAt saturates the edges, and ScaleRounded keeps the proportions both for print
 * sizes and for FitRectToAspect. PlaceOnPage sizes, then centres, then clips.
 */
#include "display/rect.h"

#include <cstdlib>

namespace mivo {
namespace {

constexpr int kPageMargin = 1;  // at the left and at the top

RECT PrintedSize(const BitmapRecord& bitmap, const PrintRequest& request, const RECT& page) {
    if (request.width == 0 && request.height == 0) {
        RECT fitted = RectAt(0, 0, WidthOf(page), HeightOf(page));
        FitRectToAspect(fitted, bitmap.Width, bitmap.Height);
        return fitted;
    }
    return RectAt(0, 0, request.width != 0 ? request.width : ScaleRounded(request.height, bitmap.Width, bitmap.Height),
                  request.height != 0 ? request.height : ScaleRounded(request.width, bitmap.Height, bitmap.Width));
}

}  // namespace

int64_t ScaleRounded(int64_t extent, int numerator, int denominator) {
    // Half the denominator, with the product's sign, goes in before the truncating division, so
    // halves round away from zero: 5 * 1 / 2 gives 3, and -5 * 1 / 2 gives -3.
    const int64_t product = extent * numerator;
    return (product + (product < 0 ? -denominator : denominator) / 2) / denominator;
}

void FitRectToAspect(RECT& rect, int aspectX, int aspectY) {
    if (aspectX <= 0 || aspectY <= 0) return;
    int64_t height = std::abs(HeightOf(rect));
    int64_t width = ScaleRounded(height, aspectX, aspectY);
    // The full height is tried first: 200 x 100 at 4:1 would need a width of 400, so it becomes
    // 200 x 50.
    if (width > WidthOf(rect)) {
        width = WidthOf(rect);
        height = ScaleRounded(width, aspectY, aspectX);
    }
    rect = RectAt(rect.left, rect.top, width, height);
}

RECT DisplayRectOf(const BitmapRecord& bitmap) {
    const RECT& rect = bitmap.DisplayRect;
    const bool sized = bitmap.Flags & BmpFlagSizedDisplayRect;
    return RectAt(int64_t{rect.left} - bitmap.DisplayX, int64_t{rect.top} - bitmap.DisplayY,
                  sized ? WidthOf(rect) : bitmap.Width, sized ? HeightOf(rect) : bitmap.Height);
}

RECT PlaceOnPage(const BitmapRecord& bitmap, const PrintRequest& request, int pageWidth, int pageHeight) {
    const RECT page = {kPageMargin, kPageMargin, pageWidth, pageHeight};
    const RECT size = PrintedSize(bitmap, request, page);
    const int64_t x = request.x != 0 ? request.x : page.left + (WidthOf(page) - WidthOf(size)) / 2;
    const int64_t y = request.y != 0 ? request.y : page.top + (HeightOf(page) - HeightOf(size)) / 2;
    // What overhangs the page is cut off, not scaled down.
    return IntersectRects(RectAt(x, y, WidthOf(size), HeightOf(size)), page);
}

}  // namespace mivo
