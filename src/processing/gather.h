// Filling a new bitmap with pixels from all over another. A turn or a shear only says where each pixel comes from.
#pragma once

#include "color/convert.h"
#include "core/lines.h"
#include "core/progress.h"
#include "core/rows.h"

namespace mivo {

// A column and a storage row.
struct Place {
    int x;
    int row;
};

// In a tile of this many pixels each way, the source's cache lines are used up before they are evicted. It
// starts on a whole byte at every depth.
inline constexpr int kTileSize = 64;

// A bitmap's pixels, and the fill colour all round them.
struct FilledPlane {
    template <class Pixel>
    uint32_t At(Place place) const {
        const bool inside = static_cast<unsigned>(place.x) < width && static_cast<unsigned>(place.row) < height;
        return inside ? Pixel::Get(pixels + place.row * stride, place.x) : fill;
    }

    const uint8_t* pixels;
    size_t stride;
    unsigned width;
    unsigned height;
    uint32_t fill;
};

// The arguments are copies, so that writing to the line cannot be suspected of changing them.
template <class Pixel, class Trace>
void GatherRun(FilledPlane plane, Trace trace, uint8_t* line, int left, int count) {
    StorePixels<Pixel::kBits>(line + left / 8 * Pixel::kBits, count,
                              [&](size_t i) { return plane.At<Pixel>(trace(static_cast<int>(i))); });
}

template <class Pixel, class Locate>
void GatherBands(FilledPlane plane, BitmapRecord& target, Progress& progress, Locate locate) {
    const size_t stride = target.BytesPerLine;
    Bytes band(std::min(kTileSize, target.Height) * stride);
    BitmapRows rows(target);
    for (int top = 0, height; (height = std::min(kTileSize, target.Height - top)) > 0; top += height) {
        for (int left = 0, width; (width = std::min(kTileSize, target.Width - left)) > 0; left += width) {
            for (int y = 0; y < height; ++y) {
                GatherRun<Pixel>(plane, locate(Place{left, top + y}), &band[y * stride], left, width);
            }
        }
        rows.Write(top, ByteView(band).first(height * stride));
        progress.StepTo(top + height, target.Height);
    }
}

// `locate(start)` is given a place in the target. It returns a function of i, below kTileSize, that gives the place in
// the source of the ith pixel to the right of it.
template <class Locate>
void Gather(BitmapRecord& source, BitmapRecord& target, COLORREF fill, Progress& progress, Locate locate) {
    uint8_t fillPixel[sizeof(uint32_t)] = {};
    FillLineWithColor(target, fill, fillPixel, 1);
    const WholeImage image(source);
    WithDepth(source.BitsPerPixel, [&]<class Pixel>(Pixel) {
        const FilledPlane plane = {image.Row(0), static_cast<size_t>(source.BytesPerLine),
                                   static_cast<unsigned>(source.Width), static_cast<unsigned>(source.Height),
                                   Pixel::Get(fillPixel, 0)};
        GatherBands<Pixel>(plane, target, progress, locate);
    });
}

}  // namespace mivo
