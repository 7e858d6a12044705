// Grey and black-and-white versions of a bitmap.
#include "color/convert.h"
#include "color/remake.h"
#include "color/screens.h"
#include "color/sine.h"

namespace mivo {
namespace {

// The grey picture grows in a record of its own and takes the bitmap's place after the last row,
// so a failure on the way leaves the old picture standing.
void GrayScale(BitmapRecord& bitmap) {
    const LineConverter toGrey = GreyConverter(bitmap);
    OwnedBitmap result;
    InitAtDepth(result, bitmap, 8);
    AllocateStorage(result);
    UsePalette(result, CreateGreyPalette(8));
    SetFlag(result, BmpFlagGreyPalette, true);
    RemakeRows(bitmap, result, [&](ByteView from, ByteSpan to) { toGrey.Convert(from, to, result.Width); });
    result.Replace(bitmap);
}

// A screen that is sampled along axes turned by an angle.
class TurnedScreen {
public:
    TurnedScreen(const Screen& screen, int angle)
        : screen_(screen), cos_(CosHundredthDegree(angle)), sin_(-SinHundredthDegree(angle)) {}

    // Screens the next line.
    void Apply(ByteView grey, ByteSpan target) {
        // The lambda advances copies of u_ and v_, so the members still hold the start of the line
        // when they are moved below. It has to be called once for each x in rising order, as each
        // call moves the position one pixel on.
        StorePixels<1>(target.data(), grey.size(),
                       [screen = screen_, cos = cos_, sin = sin_, u = u_, v = v_, grey](size_t x) mutable {
                           // The mask wraps the coordinates round the screen, negative ones too,
                           // which needs kScreenSize to be a power of two.
                           const bool white =
                               grey[x] > screen[v.whole & (kScreenSize - 1)][u.whole & (kScreenSize - 1)];
                           u.Add(cos);
                           v.Add(sin);
                           return white;
                       });
        // The step to the next line is the step along the line turned by a right angle: (cos, sin)
        // becomes (-sin, cos). Lines must therefore come in order and without gaps, as RemakeRows
        // gives them.
        u_.Add(-sin_);
        v_.Add(cos_);
    }

private:
    Screen screen_;
    int cos_;
    int sin_;
    Q14Coordinate u_;  // where the line starts
    Q14Coordinate v_;
};

void HalfTone(BitmapRecord& bitmap, int screenKind, int angle) {
    // Checked first, because the choice below would take any other value for the ordered matrix.
    Require(screenKind == ScreenClusteredDot || screenKind == ScreenOrderedDither, ErrBadParameter);
    TurnedScreen screen(screenKind == ScreenClusteredDot ? kClusteredDotScreen : kOrderedDitherMatrix, angle);
    const LineConverter toGrey = GreyConverter(bitmap);
    Bytes grey(bitmap.Width);
    OwnedBitmap result;
    InitAtDepth(result, bitmap, 1);
    AllocateStorage(result);
    UsePalette(result, CreatePaletteFromRgbQuads(FixedPalette(1)));
    RemakeRows(bitmap, result, [&](ByteView from, ByteSpan to) {
        toGrey.Convert(from, grey, result.Width);
        screen.Apply(grey, to);
    });
    result.Replace(bitmap);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_GrayScaleBitmap(BitmapRecord* bitmap) {
    return Guard([&] { GrayScale(Allocated(bitmap)); });
}

int MV_API MV_HalfToneBitmapExt(BitmapRecord* bitmap, int screen, int angle) {
    return Guard([&] { HalfTone(Allocated(bitmap), screen, angle); });
}

int MV_API MV_HalfToneBitmap(BitmapRecord* bitmap, int screen) {
    return MV_HalfToneBitmapExt(bitmap, screen, 0);
}
