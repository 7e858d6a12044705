/*
 * Turns a bitmap by hundredths of a degree and puts the result in its place. RotateBitmapAngle
 * brings the angle to one sense, then picks between no turn, a half turn, a quarter turn and a
 * free turn. Quarter and free turns work backwards: for a place in the new bitmap, a function
 * handed to Gather names the old pixel to take.
 */
#include "color/sine.h"
#include "processing/gather.h"
#include "processing/mirror.h"

namespace mivo {
namespace {

struct Size {
    int width;
    int height;
};

// Angles from here on are counter-clockwise with storage row 0 at the top.
struct Turn {
    explicit Turn(int angle) : cos(CosHundredthDegree(angle)), sin(SinHundredthDegree(angle)) {}

    // Fixed point, with kQ14One for 1.0. The 64 bits leave room for products with widths and
    // heights.
    int64_t cos;
    int64_t sin;
};

// Turns the corners, measured from the middle, and counts the whole pixels between the extremes.
// For 4 x 2 at 45 degrees, x runs from -2 to 1 and y from 0 to 1, so across the extremes are about
// -2.12 and 0.71: 0 - (-2) + 1 = 3 pixels wide.
Size CanvasFor(const BitmapRecord& bitmap, Turn turn) {
    const int left = -CeilDiv(bitmap.Width, 2);
    const int top = CeilDiv(bitmap.Height, 2);
    const auto extent = [&](int64_t perX, int64_t perY) {
        const auto [leastX, mostX] = std::minmax({perX * left, perX * (left + bitmap.Width - 1)});
        const auto [leastY, mostY] = std::minmax({perY * top, perY * (top - bitmap.Height + 1)});
        return CheckedSize((mostX + mostY) / kQ14One - (leastX + leastY) / kQ14One + 1);
    };
    return {extent(turn.cos, -turn.sin), extent(turn.sin, turn.cos)};
}

void RotateFreely(BitmapRecord& bitmap, Turn turn, Size size, COLORREF fill) {
    OwnedBitmap turned(bitmap, size.width, size.height, Palettes::Share);
    // At row height / 2 and column width / 2 the sine and cosine terms cancel, so the new centre
    // takes the old centre.
    const auto x0 = Q14Coordinate{bitmap.Width / 2}.Plus(turn.sin * (size.height / 2) - turn.cos * (size.width / 2));
    const auto y0 = Q14Coordinate{bitmap.Height / 2}.Plus(-turn.sin * (size.width / 2) - turn.cos * (size.height / 2));
    Progress progress(size.height);
    Gather(bitmap, turned, fill, progress, [&](Place start) {
        const Q14Coordinate x = x0.Plus(-turn.sin * start.row).Plus(turn.cos * start.x);
        const Q14Coordinate y = y0.Plus(turn.cos * start.row).Plus(turn.sin * start.x);
        return [x, y, cos = static_cast<int>(turn.cos), sin = static_cast<int>(turn.sin)](int i) {
            return Place{x.whole + (x.fraction + i * cos) / kQ14One, y.whole + (y.fraction + i * sin) / kQ14One};
        };
    });
    turned.Replace(bitmap);
}

void RotateBitmap90(BitmapRecord& bitmap, int angle) {
    const bool clockwise = angle != kQuarterTurn;
    OwnedBitmap turned(bitmap, bitmap.Height, bitmap.Width, Palettes::Share);
    Progress progress(bitmap.Height);
    Gather(bitmap, turned, 0, progress, [&](Place start) {
        // Counter-clockwise, the new top left pixel comes from the last column of row 0, and the
        // next ones from the rows after it.
        const Place first =
            clockwise ? Place{start.row, bitmap.Height - 1 - start.x} : Place{bitmap.Width - 1 - start.row, start.x};
        return [first, step = clockwise ? -1 : 1](int i) { return Place{first.x, first.row + i * step}; };
    });
    turned.Replace(bitmap);
}

void RotateBitmapAngle(BitmapRecord& bitmap, int clockwiseAsSeen, bool resize, COLORREF fill) {
    // In a bottom-up bitmap row 0 is the lowest line, which reverses the sense of a turn. Widening
    // before the minus keeps the lowest int from overflowing.
    const int angle = NormalAngle(bitmap.ViewPerspective == ViewBottomUp ? clockwiseAsSeen : -int64_t{clockwiseAsSeen});
    if (angle == 0) {
        Progress(1).Finish();
    } else if (angle == kHalfTurn) {
        RotateBitmap180(bitmap);
    } else if (angle % kQuarterTurn == 0 && (resize || bitmap.Width == bitmap.Height)) {
        RotateBitmap90(bitmap, angle);
    } else {
        // Also takes quarter turns of a bitmap that isn't square but has to keep its size.
        const Turn turn(angle);
        RotateFreely(bitmap, turn, resize ? CanvasFor(bitmap, turn) : Size{bitmap.Width, bitmap.Height}, fill);
    }
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_RotateBitmapFine(BitmapRecord* bitmap, int angle, int resize, COLORREF fill) {
    return Guard([&] { RotateBitmapAngle(Allocated(bitmap), angle, resize != 0, fill); });
}

int MV_API MV_RotateBitmap(BitmapRecord* bitmap, int degrees, int resize) {
    // Taking the remainder first keeps the product small: 450 degrees become 90, then 9000.
    return MV_RotateBitmapFine(bitmap, degrees % 360 * 100, resize, ToColorRef(kBlack));
}
