// Every change of tone is a table of 256 levels.
#include <cmath>
#include <numeric>

#include "processing/histogram.h"
#include "processing/recolor.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

// The share of the progress that goes to a histogram, when the table is made from one.
constexpr int kCountedPercent = 50;

// Replaces levels in place. A step of 1 maps every byte; a step of kColorChannels maps one
// channel, the one whose byte the span starts at.
template <size_t Step>
void MapLevels(const uint8_t* table, ByteSpan levels) {
    const size_t size = levels.size();
#pragma GCC unroll 8
    for (size_t i = 0; i < size; i += Step) levels[i] = table[levels[i]];
}

// The other changes of tone end here with a table of their own. A table from a caller must have an
// entry for each of the 256 byte values, as nothing checks its length.
void ApplyIntensityLut(BitmapRecord& bitmap, const uint8_t* table, unsigned channel, int firstPercent = 0) {
    Require(table && channel <= ChannelBlue, ErrBadParameter);
    const auto map = [&](ByteSpan pixels, ChannelOrder order) {
        if (channel == ChannelAll) return MapLevels<1>(table, pixels);
        // With blue stored first, red is at offset 2, so bytes 2, 5, 8 and so on are mapped.
        MapLevels<kColorChannels>(table, pixels.subspan(OffsetOf(channel, order)));
    };
    Recolor(bitmap, map, EntryFlags::Keep, firstPercent);
}

// Maps all channels by a formula, whose results are held to the range of a level.
void ApplyCurve(BitmapRecord& bitmap, FunctionRef<int(int level)> curve, int firstPercent = 0) {
    uint8_t table[kLevels];
    // The curve runs once per level, not per pixel, and may return values out of range.
    for (int level = 0; level < kLevels; ++level) table[level] = ClampLevel(curve(level));
    ApplyIntensityLut(bitmap, table, ChannelAll, firstPercent);
}

// Levels pushed past an end stay there: a shift of 40 takes 230 to 255, and does not wrap round.
void ChangeIntensity(BitmapRecord& bitmap, int change) {
    const int shift = ScaleChange(change, kMaxLevel);
    ApplyCurve(bitmap, [&](int level) { return level + shift; });
}

// Levels move away from the pivot, or towards it but not past.
int Contrasted(int level, int pivot, int shift) {
    // With pivot 128, a shift of -20 takes 100 to 120, but 120 only to 128. A shift of 20 parts
    // the neighbours 127 and 128 into 107 and 148, since the pivot itself counts as above.
    return level < pivot ? std::min(level - shift, pivot) : std::max(level + shift, pivot);
}

void ChangeContrast(BitmapRecord& bitmap, int change) {
    const int shift = ScaleChange(change, kMidLevel);
    ApplyCurve(bitmap, [&](int level) { return Contrasted(level, kMidLevel, shift); });
}

// Rounds each level to the nearest of evenly spaced ones that include 0 and 255. For 3 levels
// there are 2 steps: 100 falls on step 1 and becomes (255 + 1) / 2 = 128. Fewer than 2 levels
// would leave no step to divide by.
void Posterize(BitmapRecord& bitmap, unsigned levels) {
    Require(levels >= 2, ErrBadParameter);
    // In 64 bits, because the caller's count has no upper limit and is multiplied by a level.
    const int64_t steps = levels - 1;
    ApplyCurve(bitmap, [&](int level) {
        const int64_t step = (level * steps + kMidLevel) / kMaxLevel;
        return (step * kMaxLevel + steps / 2) / steps;
    });
}

// Both bounds belong to the range. If low is above high no level matches, and everything becomes
// 0.
void DetectIntensity(BitmapRecord& bitmap, unsigned low, unsigned high) {
    Require(low <= kMaxLevel && high <= kMaxLevel, ErrBadParameter);
    ApplyCurve(bitmap, [&](unsigned level) { return level >= low && level <= high ? kMaxLevel : 0; });
}

// 100 changes nothing, and more brightens. For 200 the exponent is 0.5, so level 64 gives 255 *
// 0.501 + 0.5, rounded down to 128. Levels 0 and 255 stay put.
void CorrectGamma(BitmapRecord& bitmap, unsigned hundredths) {
    Require(hundredths != 0, ErrBadParameter);
    ApplyCurve(bitmap, [&](int level) {
        return std::floor(kMaxLevel * std::pow(level * (1.0 / kMaxLevel), 100.0 / hundredths) + 0.5);
    });
}

// Gives each level the share of counts at or below it. Counts at levels 10, 10, 50 and 200 send 10
// to 2 * 255 / 4 = 127, 50 to 191 and 200 to 255.
void Equalize(BitmapRecord& bitmap) {
    Histogram atOrBelow = ComputeHistogram(bitmap, ChannelAll, kCountedPercent);
    std::partial_sum(atOrBelow.begin(), atOrBelow.end(), atOrBelow.begin());
    ApplyCurve(bitmap, [&](int level) { return atOrBelow[level] * kMaxLevel / atOrBelow.back(); }, kCountedPercent + 1);
}

// Of the grey values that a bitmap has.
struct UsedRange {
    // The scans start from the ends set below and stop at the first level in use, so they need at
    // least one counted pixel.
    explicit UsedRange(BitmapRecord& bitmap) {
        const Histogram counts = ComputeHistogram(bitmap, ChannelAll, kCountedPercent);
        while (counts[lowest] == 0) ++lowest;
        while (counts[highest] == 0) --highest;
    }

    int Middle() const { return (lowest + highest) / 2; }

    int lowest = 0;
    int highest = kMaxLevel;
};

void StretchIntensity(BitmapRecord& bitmap) {
    const UsedRange used(bitmap);
    const int half = used.highest - used.Middle();
    // Zero only when a single grey value is in use, which leaves nothing to stretch and would be a
    // division by zero.
    if (half == 0) return;
    // With 100 to 150 in use the middle is 125 and half is 25: 150 goes to 128 + 127 = 255, 125 to
    // 127, and 100 to -1, which ApplyCurve holds at 0.
    const auto stretch = [&](int level) { return kMidLevel * (level - used.Middle()) / half + kMidLevel - 1; };
    ApplyCurve(bitmap, stretch, kCountedPercent + 1);
}

void ChangeContrastOfUsedRange(BitmapRecord& bitmap, int change) {
    const int shift = ScaleChange(change, kMidLevel);
    // The range is measured before any pixel changes. For greys from 20 to 80 the pivot is 50, so
    // a dark picture gains contrast on both sides of its own middle.
    const int pivot = UsedRange(bitmap).Middle();
    ApplyCurve(bitmap, [&](int level) { return Contrasted(level, pivot, shift); }, kCountedPercent + 1);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_RemapBitmapIntensity(BitmapRecord* bitmap, const unsigned char* table, unsigned channel) {
    return Guard([&] { ApplyIntensityLut(Allocated(bitmap), table, channel); });
}

int MV_API MV_ChangeBitmapIntensity(BitmapRecord* bitmap, int change) {
    return Guard([&] { ChangeIntensity(Allocated(bitmap), change); });
}

int MV_API MV_ChangeBitmapContrast(BitmapRecord* bitmap, int change) {
    return Guard([&] { ChangeContrast(Allocated(bitmap), change); });
}

int MV_API MV_PosterizeBitmap(BitmapRecord* bitmap, unsigned levels) {
    return Guard([&] { Posterize(Allocated(bitmap), levels); });
}

int MV_API MV_InvertBitmap(BitmapRecord* bitmap) {
    return Guard([&] { ApplyCurve(Allocated(bitmap), [](int level) { return kMaxLevel - level; }); });
}

int MV_API MV_IntensityDetectBitmap(BitmapRecord* bitmap, unsigned low, unsigned high) {
    return Guard([&] { DetectIntensity(Allocated(bitmap), low, high); });
}

int MV_API MV_GammaCorrectBitmap(BitmapRecord* bitmap, unsigned gamma) {
    return Guard([&] { CorrectGamma(Allocated(bitmap), gamma); });
}

int MV_API MV_HistoEqualizeBitmap(BitmapRecord* bitmap) {
    return Guard([&] { Equalize(Allocated(bitmap)); });
}

int MV_API MV_StretchBitmapIntensity(BitmapRecord* bitmap) {
    return Guard([&] { StretchIntensity(Allocated(bitmap)); });
}

int MV_API MV_HistoContrastBitmap(BitmapRecord* bitmap, int change) {
    return Guard([&] { ChangeContrastOfUsedRange(Allocated(bitmap), change); });
}
