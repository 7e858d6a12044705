// The order in which a picture is coded. Tiles go left to right and then down, each its own run of coded data; a tile
// goes MCU row by MCU row, in spans. The engine's caller gives or takes the pixels in bands of such spans.
#pragma once

#include "jpeg/params.h"

namespace mivo::jpeg {

// The engine works on this many pixels across at most, so that blocks and samples stay in the first-level cache.
inline constexpr int kMaxSpanWidth = 512;

// Keeps sums of coordinates within an int.
inline constexpr int kMaxSide = 1 << 29;

// Right and bottom are just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = INT_MAX;
    int bottom = INT_MAX;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;

    Rect operator&(const Rect& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};

// The largest band that the caller can take: a size, or failing that a number of bytes.
struct BandRequest {
    Size size;
    int byteBudget = 0;
};

// The smallest band that is as wide as the picture.
BandRequest WholeLines(const JpegParams& params);

class Geometry {
public:
    Geometry(const JpegParams& params, BandRequest request, int bitsPerPixel);

    Rect Picture() const { return {0, 0, size_.width, size_.height}; }
    Size Mcu() const { return mcu_; }
    Size BandSize() const { return band_; }

    bool Done() const { return tile_.top >= size_.height; }
    void Rewind();

    // The next band, clipped to the picture.
    Rect Band() const;

    // Calls visit(span, startsTile) for the spans of the next band, and for any of a tile's padding that follow them.
    void WalkBand(FunctionRef<void(const Rect&, bool)> visit);

private:
    Size BandOfSize(Size wanted) const;
    Size BandOfBudget(int64_t budget, int bitsPerPixel) const;
    Rect Span() const;
    void JpegNextTile();

    Size size_;
    Size mcu_;
    Size nominalTile_;  // no larger than the picture
    Size codedTile_;    // whole MCUs
    Size band_;
    Rect tile_;
    int x_ = 0;  // of the next span
    int y_ = 0;
};

// The tile size that a file records, and the number of tiles.
Size NominalTileSize(const JpegParams& params);
int64_t TileCount(const JpegParams& params);

}  // namespace mivo::jpeg
