/*
 * Shifts the hue or the saturation of every colour by a fixed step. ChangeHue and ChangeSaturation
 * turn their argument into a step in levels and give ChangeComponent a function for a single byte.
 * That function is applied between a conversion to HSV and one back, on the lines or palette
 * entries that Recolor supplies.
 */
#include "color/spaces.h"
#include "core/lines.h"
#include "processing/arithmetic.h"
#include "processing/recolor.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

// The values are also the offsets of the components in an HSV pixel, from which ChangeComponent
// starts its loop.
enum HsvComponent { Hue, Saturation };

// The way to HSV and back is not exact, and would shift colours that are to stay: without a step, nothing changes.
template <class Change>
void ChangeComponent(BitmapRecord& bitmap, HsvComponent component, int step, Change change) {
    if (step == 0) return Recolor(bitmap, [](ByteSpan, ChannelOrder) {}, EntryFlags::Drop);
    const auto changeLine = [&](ByteSpan line, ChannelOrder order) {
        const int pixels = static_cast<int>(line.size() / kColorChannels);
        // The conversions work on BGR, so a line in RGB order is swapped before them and swapped
        // back after.
        if (order == OrderRgb) SwapRedBlue(line, pixels, 24);
        ConvertFromBgr(ColorSpaceHsv, line, line, pixels);
        for (size_t i = component; i < line.size(); i += kColorChannels) line[i] = change(line[i]);
        ConvertToBgr(ColorSpaceHsv, line, line, pixels);
        if (order == OrderRgb) SwapRedBlue(line, pixels, 24);
    };
    Recolor(bitmap, changeLine, EntryFlags::Drop);
}

void ChangeHue(BitmapRecord& bitmap, int degrees) {
    // Hue is a circle, so the step may wrap in 8 bits: 90 degrees give 64, and -90 give 192, which
    // added to a byte is the same as taking 64 away. A full turn of 360 becomes 0 and changes
    // nothing.
    const auto step = static_cast<uint8_t>(int64_t{degrees} * kLevels / 360);
    ChangeComponent(bitmap, Hue, step, [step](uint8_t hue) { return static_cast<uint8_t>(hue + step); });
}

void ChangeSaturation(BitmapRecord& bitmap, int change) {
    const int shift = ScaleChange(change, kMaxLevel);
    // Unlike hue, saturation has ends, so it is clamped and not wrapped.
    ChangeComponent(bitmap, Saturation, shift, [shift](uint8_t saturation) { return ClampLevel(saturation + shift); });
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_ChangeBitmapHue(BitmapRecord* bitmap, int degrees) {
    return Guard([&] { ChangeHue(Allocated(bitmap), degrees); });
}

int MV_API MV_ChangeBitmapSaturation(BitmapRecord* bitmap, int change) {
    return Guard([&] { ChangeSaturation(Allocated(bitmap), change); });
}
