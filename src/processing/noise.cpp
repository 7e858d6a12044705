/*
 * Adds a random offset to the levels of each pixel, in one channel or in all three. AddNoise takes
 * the rows as BGR lines, copies each to the output line and has AddNoiseToLine change it there.
 * The offsets come from DrawNoise, whose state carries on from row to row and from call to call.
 */
#include "processing/arithmetic.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

// Never seeded again, so that a program's noise is the same on every run.
uint32_t noiseSeed = 0;

// A linear congruential generator. The state stays below kModulus, so the product and sum stay
// below 2^30 and cannot overflow 32 bits.
uint32_t DrawNoise() {
    constexpr uint32_t kMultiplier = 1366;
    constexpr uint32_t kIncrement = 150889;
    constexpr uint32_t kModulus = 714025;
    return noiseSeed = (kMultiplier * noiseSeed + kIncrement) % kModulus;
}

void AddNoiseToLine(ByteSpan line, int amplitude, unsigned channel) {
    const size_t first = channel == ChannelAll ? 0 : OffsetOf(channel);
    const size_t count = channel == ChannelAll ? kColorChannels : 1;
    // One number is drawn for each pixel, so with ChannelAll its three levels move by the same
    // offset, up to the clamping.
    for (size_t at = first; at < line.size(); at += kColorChannels) {
        // An amplitude of 10 takes the remainder by 21, from 0 to 20, and so gives offsets from
        // -10 to 10.
        const int offset = static_cast<int>(DrawNoise() % (2 * amplitude + 1)) - amplitude;
        for (uint8_t& level : line.subspan(at, count)) level = ClampLevel(level + offset);
    }
}

void AddNoise(BitmapRecord& bitmap, unsigned range, unsigned channel) {
    Require(channel <= ChannelBlue, ErrBadParameter);
    const int amplitude = ScaleChange(range, kMaxLevel);
    LineReader reader(bitmap, LineKind::Bgr);
    LineWriter writer(bitmap, LineKind::Bgr);
    Progress progress(bitmap.Height);
    for (int row = 0; row < bitmap.Height; ++row) {
        writer.Write(row, [&](ByteSpan line) {
            CopyBytes(line, reader.Read(row));
            AddNoiseToLine(line, amplitude, channel);
        });
        progress.Step();
    }
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_AddBitmapNoise(BitmapRecord* bitmap, unsigned range, unsigned channel) {
    return Guard([&] { AddNoise(Allocated(bitmap), range, channel); });
}
