/*
 * Counts how many pixels of a bitmap have each level of one colour channel, or of grey.
 * ComputeHistogram chooses the way by depth: CountIndices tallies bytes of palette indices and
 * looks up their colours after the last row, while CountColors takes the level of each pixel as it
 * goes. Both are fed by ForEachRow, which also reports the progress. The exported function goes
 * through GetHistogram, which checks the arguments and narrows the 64-bit counts for the caller.
 */
#include "processing/histogram.h"

#include "core/progress.h"
#include "core/rows.h"

namespace mivo {
namespace {

// A channel other than red, green or blue gives the grey value, so there is no failing case here;
// GetHistogram checks the range beforehand.
uint8_t LevelOf(Rgb color, unsigned channel) {
    switch (channel) {
        case ChannelRed: return color.red;
        case ChannelGreen: return color.green;
        case ChannelBlue: return color.blue;
        default: return GreyValue(color);
    }
}

void ForEachRow(BitmapRecord& bitmap, int lastPercent, FunctionRef<void(const uint8_t*)> count) {
    BitmapRows rows(bitmap);
    Progress progress(bitmap.Height, 0, lastPercent);
    for (int row = 0; row < bitmap.Height; ++row) {
        count(rows.Read(row).data());
        progress.Step();
    }
}

// Whole bytes are counted as they are, and taken apart only at the end.
template <class Pixel>
Histogram CountIndices(BitmapRecord& bitmap, unsigned channel, int lastPercent) {
    constexpr int kPerByte = 8 / Pixel::kBits;
    const Palette colors = ColorsOf(bitmap);
    const int wholeBytes = bitmap.Width / kPerByte;
    Histogram bytes{};
    Histogram levels{};
    const auto add = [&](uint8_t byte, int pixels, uint64_t times) {
        // A byte stands for all its pixels at once: at 4 bits, one seen 1000 times adds 1000 to
        // the level of each of its two pixels.
        for (int x = 0; x < pixels; ++x) levels[LevelOf(ToRgb(colors[Pixel::Get(&byte, x)]), channel)] += times;
    };
    ForEachRow(bitmap, lastPercent, [&](const uint8_t* row) {
        for (const uint8_t byte : ByteView(row, wholeBytes)) ++bytes[byte];
        // The last byte of a row may be only partly used. At 4 bits and a width of 5, two bytes
        // are whole and the third gives just its first pixel, so that padding is not counted.
        if (bitmap.Width % kPerByte != 0) add(row[wholeBytes], bitmap.Width % kPerByte, 1);
    });
    // Colours are looked up once for each possible byte, however large the bitmap is.
    for (int byte = 0; byte < kLevels; ++byte) add(static_cast<uint8_t>(byte), kPerByte, bytes[byte]);
    return levels;
}

template <class Pixel>
Histogram CountColors(BitmapRecord& bitmap, unsigned channel, int lastPercent) {
    Histogram levels{};
    ForEachRow(bitmap, lastPercent, [&levels, channel, width = bitmap.Width](const uint8_t* row) {
        for (int x = 0; x < width; ++x) ++levels[LevelOf(Pixel::Get(row, x), channel)];
    });
    return levels;
}

// `counters` must have room for kLevels numbers. A count too large for 32 bits is stored as
// UINT_MAX instead of wrapping round.
void GetHistogram(BitmapRecord& bitmap, unsigned* counters, unsigned channel) {
    Require(counters && channel <= ChannelBlue, ErrBadParameter);
    std::ranges::transform(ComputeHistogram(bitmap, channel, 100), counters,
                           [](uint64_t count) { return static_cast<unsigned>(std::min<uint64_t>(count, UINT_MAX)); });
}

}  // namespace

Histogram ComputeHistogram(BitmapRecord& bitmap, unsigned channel, int lastPercent) {
    RequirePalette(bitmap);
    if (IsPaletteDepth(bitmap.BitsPerPixel)) {
        return WithPaletteDepth(bitmap.BitsPerPixel,
                                [&]<class Pixel>(Pixel) { return CountIndices<Pixel>(bitmap, channel, lastPercent); });
    }
    return WithDirectFormat(bitmap.BitsPerPixel, bitmap.ColourOrder,
                            [&]<class Pixel>(Pixel) { return CountColors<Pixel>(bitmap, channel, lastPercent); });
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_GetBitmapHistogram(BitmapRecord* bitmap, unsigned* histogram, unsigned channel) {
    return Guard([&] { GetHistogram(Allocated(bitmap), histogram, channel); });
}
