/*
 * Shades a bitmap with the grey pattern of another one, which is either tiled or stretched over
 * it. Underlay goes down the picture line by line: Texture supplies the greys for a line, Shade
 * adds them to the pixels as brighter or darker, and the writer dithers the result where the
 * bitmap has a palette.
 */
#include "processing/arithmetic.h"
#include "processing/stretch.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

// The underlay's grey values, spread over a bitmap.
class Texture {
public:
    Texture(BitmapRecord& underlay, const BitmapRecord& bitmap, bool stretched)
        : underlay_(underlay),
          rows_(underlay),
          toGrey_(GreyConverter(underlay)),
          stretched_(stretched),
          height_(bitmap.Height),
          grey_(underlay.Width),
          spread_(bitmap.Width) {}

    // Under an image line of the bitmap.
    ByteView Line(int line) {
        const int width = static_cast<int>(spread_.size());
        toGrey_.Convert(rows_.Read(RowUnder(line)), grey_, underlay_.Width);
        if (stretched_) {
            StretchRowNearest(8, grey_, Stepper(underlay_.Width, width), spread_, width);
        } else {
            // Must run from left to right, as later tiles copy earlier ones: under a tile 3 wide,
            // column 7 takes column 4, which took column 1. A wider underlay is cut off.
            for (size_t x = 0; x < spread_.size(); ++x)
                spread_[x] = x < grey_.size() ? grey_[x] : spread_[x - grey_.size()];
        }
        return spread_;
    }

private:
    // Stretching counts from the underlay's storage row 0, as MV_SizeBitmap does.
    int RowUnder(int line) const {
        if (!stretched_) return StorageRow(underlay_, line % underlay_.Height);
        // The direction decides how rows round. With 2 rows under 5 lines, row 0 gets three lines
        // and row 1 two, so the larger share is at the bottom in a bottom-up underlay.
        const int row = underlay_.ViewPerspective == ViewBottomUp ? height_ - 1 - line : line;
        return Stepper(underlay_.Height, height_, 0, row).Position();
    }

    const BitmapRecord& underlay_;
    BitmapRows rows_;
    LineConverter toGrey_;
    bool stretched_;
    int height_;
    Bytes grey_;
    Bytes spread_;
};

// Grey at kMidLevel leaves a pixel as it is. A grey 28 below it takes 28 from each channel, and a
// channel at 20 stops at 0.
void Shade(ByteView pixels, ByteView texture, ByteSpan line) {
    for (size_t x = 0; x < texture.size(); ++x) {
        const int shift = texture[x] - kMidLevel;
        for (size_t i = x * kColorChannels; i < (x + 1) * kColorChannels; ++i) line[i] = ClampLevel(pixels[i] + shift);
    }
}

void Underlay(BitmapRecord& bitmap, BitmapRecord& underlay, unsigned mode) {
    Require(mode <= UnderlayStretch, ErrBadParameter);
    Texture texture(underlay, bitmap, mode == UnderlayStretch);
    LineReader reader(bitmap, LineKind::Bgr);
    LineWriter writer(bitmap, LineKind::BgrDithered);
    for (int y = 0; y < bitmap.Height; ++y) {
        const int row = StorageRow(bitmap, y);
        writer.Write(row, [&](ByteSpan line) { Shade(reader.Read(row), texture.Line(y), line); });
    }
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_UnderlayBitmap(BitmapRecord* bitmap, BitmapRecord* underlay, unsigned mode) {
    return Guard([&] { Underlay(Allocated(bitmap), Allocated(underlay), mode); });
}
