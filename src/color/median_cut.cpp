/*
 * Reduces a picture to a few colours by counting its pixels per 15-bit key and cutting the list of
 * used keys into boxes, whose means become the palette. The boxes are spans over that one list,
 * which each cut reorders in place, so the list must outlive them and keep its size. At the end
 * the histogram's storage is turned into the match table, which spares the ditherer a search for
 * the picture's own colours.
 */
#include "color/median_cut.h"

#include <algorithm>
#include <tuple>

#include "color/remake.h"

namespace mivo {
namespace {

using Histogram = Vector<uint32_t>;  // pixels by colour key
using Channels = std::array<uint64_t, 3>;

template <class Format, class Count>
void ForEachPixel(BitmapRecord& bitmap, Format format, Count count) {
    SourceRows rows(bitmap);
    const size_t width = bitmap.Width;
    for (int row = 0; row < bitmap.Height; ++row) {
        const uint8_t* line = rows.Read(row).data();
        for (size_t x = 0; x < width; ++x) count(format.Get(line, x));
    }
}

// Only a palette image can have more pixels than a count holds.
void CountIndexedPixels(BitmapRecord& bitmap, Histogram& histogram) {
    std::array<uint64_t, kMaxColors> uses{};
    WithPaletteDepth(bitmap.BitsPerPixel,
                     [&](auto format) { ForEachPixel(bitmap, format, [&](uint32_t index) { ++uses[index]; }); });
    const Palette colors = ColorsOf(bitmap);
    for (int index = 0; index < kMaxColors; ++index) {
        uint32_t& count = histogram[ColorKey(ToRgb(colors[index]))];
        // Entries that share a key add up here. The sum is made in 64 bits and clamped, since a
        // count that wrapped round to 0 would make KeysInUse drop the colour.
        count = static_cast<uint32_t>(std::min<uint64_t>(count + uses[index], UINT32_MAX));
    }
}

Histogram HistogramOf(BitmapRecord& bitmap) {
    Histogram histogram(kColorKeys);
    if (IsPaletteDepth(bitmap.BitsPerPixel)) {
        CountIndexedPixels(bitmap, histogram);
    } else {
        WithDirectFormat(bitmap.BitsPerPixel, bitmap.ColourOrder, [&](auto format) {
            ForEachPixel(bitmap, format, [counts = histogram.data()](Rgb color) { ++counts[ColorKey(color)]; });
        });
    }
    return histogram;
}

// Some of the picture's colours, at least one. Mean and variance weigh them by their pixels and are rounded down.
struct Box {
    std::span<uint16_t> keys;
    Channels mean;
    Channels variance;

    uint64_t TotalVariance() const { return variance[0] + variance[1] + variance[2]; }
};

// The keys must include one with a count above 0, or the divisions by `pixels` fail; KeysInUse and
// the cuts see to that.
Box MeasureBox(std::span<uint16_t> keys, const Histogram& histogram) {
    uint64_t pixels = 0;
    Channels sums{};
    Channels squares{};
    for (const unsigned key : keys) {
        const uint64_t count = histogram[key];
        pixels += count;
        for (int channel = 0; channel < 3; ++channel) {
            const unsigned field = FieldsOf(key)[channel];
            sums[channel] += count * field;
            squares[channel] += count * field * field;
        }
    }
    Box box{keys};
    for (int channel = 0; channel < 3; ++channel) {
        const uint64_t mean = box.mean[channel] = sums[channel] / pixels;
        // This is the sum of count * (field - mean)^2, multiplied out, so it cannot fall below
        // zero even with a rounded mean. One pixel each of 2 and 5 gives mean 3 and (29 + 18 - 42)
        // / 2 = 2.
        box.variance[channel] = (squares[channel] + pixels * mean * mean - 2 * mean * sums[channel]) / pixels;
    }
    return box;
}

// Cuts at the mean of the channel that varies most, and returns the upper part. As it varies, neither part is empty.
Box MedianCutSplitBox(Box& box, const Histogram& histogram) {
    const auto channel = std::ranges::max_element(box.variance) - box.variance.begin();
    const std::span<uint16_t> upper =
        std::ranges::partition(box.keys, [&](unsigned key) { return FieldsOf(key)[channel] <= box.mean[channel]; });
    // The box shrinks to its lower part only now, because the partition above still compares with
    // the old mean.
    box = MeasureBox(box.keys.first(box.keys.size() - upper.size()), histogram);
    return MeasureBox(upper, histogram);
}

Vector<Box> CutIntoBoxes(std::span<uint16_t> keys, const Histogram& histogram, int count) {
    Vector<Box> boxes;
    boxes.reserve(count);
    boxes.push_back(MeasureBox(keys, histogram));
    while (std::ssize(boxes) < count) {
        Box& widest = *std::ranges::max_element(boxes, {}, &Box::TotalVariance);
        // No box varies any more, so the result has fewer boxes than asked for. Through rounding,
        // a box with 99 pixels of 3 and one of 4 also counts as not varying.
        if (widest.TotalVariance() == 0) break;
        boxes.push_back(MedianCutSplitBox(widest, histogram));
    }
    return boxes;
}

Vector<uint16_t> KeysInUse(const Histogram& histogram) {
    Vector<uint16_t> keys;
    keys.reserve(kColorKeys);
    for (int key = 0; key < kColorKeys; ++key) {
        if (histogram[key] != 0) keys.push_back(static_cast<uint16_t>(key));
    }
    return keys;
}

Palette SortedOwnColors(const BitmapRecord& bitmap) {
    Palette entries = ColorsOf(bitmap);
    // Only the entries in use are sorted; the zero ones behind them would otherwise move to the
    // front as black.
    std::ranges::sort(std::span(entries).first(ColorCount(bitmap)), {},
                      [](RGBQUAD entry) { return std::tuple(entry.rgbRed, entry.rgbGreen, entry.rgbBlue); });
    return entries;
}

}  // namespace

OptimisedPalette MedianCutBuildPalette(BitmapRecord& bitmap, int colors) {
    // The missing match table tells PlanOptimised that no colour was lost. Sorting changes the
    // indices, so the pixels must still be translated.
    if (IsPaletteDepth(bitmap.BitsPerPixel) && ColorCount(bitmap) <= colors) return {SortedOwnColors(bitmap)};
    Histogram histogram = HistogramOf(bitmap);
    Vector<uint16_t> keys = KeysInUse(histogram);
    Vector<Box> boxes = CutIntoBoxes(keys, histogram, colors);
    // Sorting has to come before the table is filled, as the table stores each box's final
    // position. Arrays compare element by element, which gives the order red, green, blue.
    std::ranges::sort(boxes, {}, &Box::mean);  // a cut lies between any two, so no two means are the same

    OptimisedPalette result{.matchTable = std::move(histogram)};  // in which the unused keys are 0 already
    for (size_t index = 0; index < boxes.size(); ++index) {
        const auto [red, green, blue] = boxes[index].mean;
        result.entries[index] = ToQuad({Widen5(red), Widen5(green), Widen5(blue)});
        for (const unsigned key : boxes[index].keys) result.matchTable[key] = index + 1;
    }
    return result;
}

}  // namespace mivo
