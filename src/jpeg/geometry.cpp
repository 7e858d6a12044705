/*
 * Settles the band size once, then steps a position through the picture in coding order. After
 * construction only that position changes, x_ and y_ together with the tile they lie in: WalkBand
 * moves it, with JpegNextTile at a tile's end, Rewind resets it, and Band and Span merely derive
 * rectangles from it. Coded tiles are whole MCUs and may reach past the picture, so the position
 * can lie outside it too.
 */
#include "jpeg/geometry.h"

#include <limits>

#include "core/pixels.h"

namespace mivo::jpeg {
namespace {

int RoundDown(int64_t value, int multiple) {
    return static_cast<int>(value / multiple * multiple);
}

// A tile that is wider than the picture still holds all its columns.
int CodedLength(int tile, int picture, int mcu) {
    Require(tile >= picture || tile % mcu == 0, ErrJpegTileSize);
    // The constructor cuts only the height to the picture first: with MCUs of 16, a 256 by 256
    // tile on a 100 by 100 picture is coded as 256 by 112.
    return RoundUp(tile > kMaxSide ? picture : tile, mcu);
}

// Of a band of at most `most` MCUs in a tile of `tile`: the width made of equal strips that takes the fewest steps.
int EvenBandWidth(int most, int tile) {
    constexpr int kMaxStrip = 2047;
    int best = most;
    double leastCost = std::numeric_limits<double>::max();
    for (int64_t k = 1; k * k <= tile; ++k) {
        for (const int64_t strip : {tile / k, k}) {
            if (tile % k != 0 || strip > std::min(most, kMaxStrip)) continue;
            const int width = RoundDown(most, static_cast<int>(strip));
            const double bands = CeilDiv(tile, width);
            // With most = 5 and tile = 12, strips of 1 give width 5, 3 bands and cost 108; strips
            // of 4 give width 4, also 3 bands, but cost 27, and win. A strip of 1 always
            // qualifies.
            const double cost = bands * bands * tile / static_cast<double>(strip);
            if (cost < leastCost) leastCost = cost, best = width;
        }
    }
    return best;
}

}  // namespace

Size NominalTileSize(const JpegParams& params) {
    const Size size = params.size;
    Require(size.width > 0 && size.height > 0, ErrJpegEmpty);
    Require(size.width <= kMaxSide && size.height <= kMaxSide, ErrBadImageSize);
    Require(params.tileSize.width > 0 && params.tileSize.height > 0, ErrJpegTileSize);
    return {std::min(params.tileSize.width, size.width), std::min(params.tileSize.height, size.height)};
}

int64_t TileCount(const JpegParams& params) {
    const Size tile = NominalTileSize(params);
    return int64_t{CeilDiv(params.size.width, tile.width)} * CeilDiv(params.size.height, tile.height);
}

BandRequest WholeLines(const JpegParams& params) {
    const int mcuHeight = JpegCheckSamplingFactors(params).height;
    const Size tile = NominalTileSize(params);
    return {{params.size.width, tile.width == params.size.width ? mcuHeight : tile.height}};
}

// Initialisation follows the declaration order in the class, and band_ is computed from the sizes
// before it, so it must stay declared after them.
Geometry::Geometry(const JpegParams& params, BandRequest request, int bitsPerPixel)
    : size_(params.size),
      mcu_(JpegCheckSamplingFactors(params)),
      nominalTile_(NominalTileSize(params)),
      codedTile_{CodedLength(params.tileSize.width, size_.width, mcu_.width),
                 CodedLength(nominalTile_.height, size_.height, mcu_.height)},
      band_(request.size.width != 0 && request.size.height != 0 ? BandOfSize(request.size)
                                                                : BandOfBudget(request.byteBudget, bitsPerPixel)) {
    Rewind();
}

// A band must be one unbroken stretch of the coding order: it has several MCU rows only at full
// tile width, and several rows of tiles only at full picture width. With 256 by 256 tiles, MCUs of
// 16 and a 1000 by 800 picture, 200 by 300 becomes 192 by 16, and 600 by 300 becomes 512 by 256.
Size Geometry::BandOfSize(Size wanted) const {
    const Size least = {std::min(size_.width, mcu_.width), std::min(size_.height, mcu_.height)};
    Require(wanted.width >= least.width && wanted.height >= least.height, ErrJpegBandSize);
    const Size tile = nominalTile_;
    if (wanted.width < tile.width) return {RoundDown(wanted.width, mcu_.width), least.height};
    if (wanted.height < tile.height) return {tile.width, RoundDown(wanted.height, mcu_.height)};
    if (wanted.width < size_.width) return {RoundDown(wanted.width, tile.width), tile.height};
    return {size_.width, wanted.height >= size_.height ? size_.height : RoundDown(wanted.height, tile.height)};
}

Size Geometry::BandOfBudget(int64_t budget, int bitsPerPixel) const {
    const auto timesFitting = [&](int width, int height) {
        return static_cast<int>(budget / (int64_t{RowBytes(width, bitsPerPixel)} * height));
    };
    const Size tile = nominalTile_;
    if (timesFitting(size_.width, size_.height) > 0) return size_;
    // The whole picture did not fit, so n * tile.height stays below its height.
    if (const int n = timesFitting(size_.width, tile.height); n > 0) return {size_.width, n * tile.height};
    if (const int n = timesFitting(tile.width, tile.height); n > 0) return {n * tile.width, tile.height};
    if (const int n = timesFitting(tile.width, mcu_.height); n > 0) return {tile.width, n * mcu_.height};

    const int height = std::min(size_.height, mcu_.height);
    const int mcus = timesFitting(mcu_.width, height);
    Require(mcus > 0, ErrJpegBandSize);
    return {EvenBandWidth(mcus, CeilDiv(tile.width, mcu_.width)) * mcu_.width, height};
}

void Geometry::Rewind() {
    tile_ = {0, 0, codedTile_.width, codedTile_.height};
    x_ = y_ = 0;
}

Rect Geometry::Band() const {
    const Rect band = Rect{x_, y_, x_ + band_.width, y_ + band_.height} & Picture();
    // Bands smaller than a tile stop at its edge; larger ones are whole tiles and must not be cut
    // to the current one.
    const bool withinTile = band_.width < nominalTile_.width || band_.height < nominalTile_.height;
    return withinTile ? band & tile_ : band;
}

Rect Geometry::Span() const {
    int right = std::min(x_ + kMaxSpanWidth, tile_.right);
    // Ends the span at the next band edge, counted from the tile's left: in bands of 768, the span
    // at 512 is at most 256 wide.
    if (band_.width < nominalTile_.width) right = std::min(right, x_ + band_.width - (x_ - tile_.left) % band_.width);
    return {x_, y_, right, y_ + mcu_.height};
}

void Geometry::JpegNextTile() {
    const bool rowEnds = tile_.right >= size_.width;
    x_ = rowEnds ? 0 : tile_.right;
    y_ = rowEnds ? tile_.bottom : tile_.top;
    tile_ = {x_, y_, x_ + codedTile_.width, y_ + codedTile_.height};
}

void Geometry::WalkBand(FunctionRef<void(const Rect&, bool)> visit) {
    const Rect band = Band();
    do {
        const Rect span = Span();
        visit(span, x_ == tile_.left && y_ == tile_.top);
        x_ = span.right;
        if (x_ == tile_.right) x_ = tile_.left, y_ = span.bottom;
        if (y_ == tile_.bottom) JpegNextTile();
    } while (!Done() && (band.Contains(x_, y_) || !Picture().Contains(x_, y_)));
}

}  // namespace mivo::jpeg
