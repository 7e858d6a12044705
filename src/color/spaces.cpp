// Colour spaces. The integer formulas, with their truncations, are part of the buffers' format.
#include "color/spaces.h"

#include <algorithm>
#include <array>

#include "core/pixels.h"

namespace mivo {
namespace {

// A pixel of each kind as it lies in a buffer.
using Triple = std::array<uint8_t, 3>;
using Quad = std::array<uint8_t, 4>;
using WideTriple = std::array<int16_t, 3>;

// Each value is cast to the element type, so a hue of 256 from ToHsv is stored as 0, the same
// direction.
template <class Pixel, class... Values>
constexpr Pixel Make(Values... values) {
    return {static_cast<typename Pixel::value_type>(values)...};
}

constexpr Rgb LowBytes(int red, int green, int blue) {
    return {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

Triple ToBgr(Rgb color) {
    return {color.blue, color.green, color.red};
}

Rgb FromBgr(Triple pixel) {
    return {pixel[2], pixel[1], pixel[0]};
}

// ---- Inks ----

Triple ToCmy(Rgb color) {
    return Make<Triple>(255 - color.red, 255 - color.green, 255 - color.blue);
}

Rgb FromCmy(Triple pixel) {
    return LowBytes(255 - pixel[0], 255 - pixel[1], 255 - pixel[2]);
}

Quad ToCmyk(Rgb color) {
    const auto [cyan, magenta, yellow] = ToCmy(color);
    // The part common to all inks moves into black: 200, 100, 50 gives inks 55, 155, 205, stored
    // as 0, 100, 150 and black 55.
    const int black = std::min({cyan, magenta, yellow});
    return Make<Quad>(cyan - black, magenta - black, yellow - black, black);
}

Rgb FromCmyk(Quad pixel) {
    const auto light = [&](int ink) { return std::max(255 - pixel[ink] - pixel[3], 0); };
    return LowBytes(light(0), light(1), light(2));
}

// ---- Luma and two differences, with kWideOne for 255 and weights in thousandths ----

constexpr int kWideOne = 16384;

struct WideRgb {
    int red;
    int green;
    int blue;

    int Weighed(int ofRed, int ofGreen, int ofBlue) const {
        return (ofRed * red + ofGreen * green + ofBlue * blue) / 1000;
    }
    int Luma() const { return Weighed(299, 587, 114); }
    // Both directions truncate, so 0 and 255 survive a round trip, but 1 widens to 64 and 64 * 255
    // / 16384 is 0.
    Rgb Narrowed() const { return LowBytes(red * 255 / kWideOne, green * 255 / kWideOne, blue * 255 / kWideOne); }
};

WideRgb Widened(Rgb color) {
    return {color.red * kWideOne / 255, color.green * kWideOne / 255, color.blue * kWideOne / 255};
}

WideTriple ToYuv(Rgb color) {
    const WideRgb wide = Widened(color);
    return Make<WideTriple>(wide.Luma(), wide.blue - wide.Luma(), wide.red - wide.Luma());
}

Rgb FromYuv(WideTriple pixel) {
    const auto [y, u, v] = pixel;
    // Green is solved from the luma equation once red and blue are known. Pure blue, stored as
    // 1867, 14517, -1867, gives green -776 / 587 = -1, which narrows to 0.
    return WideRgb{y + v, (1000 * y - 114 * (y + u) - 299 * (y + v)) / 587, y + u}.Narrowed();
}

WideTriple ToYiq(Rgb color) {
    const WideRgb wide = Widened(color);
    return Make<WideTriple>(wide.Luma(), wide.Weighed(596, -275, -321), wide.Weighed(212, -528, 311));
}

Rgb FromYiq(WideTriple pixel) {
    const auto [y, i, q] = pixel;
    // The q weights in ToYiq add up to -5, so white has q = -81; the factors of y stray from 1000
    // to about the same extent and nearly cancel it.
    return WideRgb{(1003 * y + 955 * i + 618 * q) / 1000, (997 * y - 271 * i - 645 * q) / 1000,
                   (1008 * y - 1110 * i + 1700 * q) / 1000}
        .Narrowed();
}

// ---- Hue, saturation and value. Each third of the hues blends one primary into the next, over a base of grey. ----

Triple ToHsv(Rgb color) {
    const int max = std::max({color.red, color.green, color.blue});
    const int min = std::min({color.red, color.green, color.blue});
    // A grey has no hue, and the hue's divisor below would be 0, as would the saturation's for
    // black.
    if (max == min) return Make<Triple>(0, 0, max);
    constexpr int kThird = 120 * 256;
    // The share of `to` in the blend, scaled to 256 steps a turn and rounded. Yellow gives 30720 *
    // 255 / 510 = 15360, and (15360 + 180) / 360 = 43.
    const auto hue = [min](int third, int from, int to) {
        return (kThird * third + kThird * (to - min) / (from + to - 2 * min) + 180) / 360;
    };
    return Make<Triple>(color.blue == min  ? hue(0, color.red, color.green)
                        : color.red == min ? hue(1, color.green, color.blue)
                                           : hue(2, color.blue, color.red),
                        (max - min) * 255 / max, max);
}

Rgb FromHsv(Triple pixel) {
    const auto [hue, saturation, value] = pixel;
    const int degrees = hue * 360 >> 8;
    // Subtracting 1 leaves 120 and 240 degrees at the end of a third, so angle stays within 0 to
    // 120 and third within 0 to 2.
    const int third = std::max(degrees - 1, 0) / 120;
    const int angle = degrees - 120 * third;
    const int base = (255 - saturation) * value / 255;
    std::array<int, 3> channels = {base, base, base};
    // Inverts the share in ToHsv: above the base, the two channels stand as 120 - angle to angle.
    // Testing against 60 sets the stronger one to value and keeps either divisor from being 0.
    channels[third] = angle <= 60 ? value : base + (value - base) * (120 - angle) / angle;
    channels[(third + 1) % 3] = angle > 60 ? value : base + (value - base) * angle / (120 - angle);
    return LowBytes(channels[0], channels[1], channels[2]);
}

// ---- Hue, lightness and saturation ----

constexpr int kHlsTurn = 255;
constexpr int kHlsThird = kHlsTurn / 3;

Triple ToHls(Rgb color) {
    const int max = std::max({color.red, color.green, color.blue});
    const int min = std::min({color.red, color.green, color.blue});
    const int sum = max + min;
    if (max == min) return Make<Triple>(0, max, 0);
    const auto lean = [range = max - min](int difference) { return difference * kHlsTurn / (6 * range); };
    // A tie goes to red first, then to green. Magenta leans -42 from red and is stored as -42 +
    // 255 = 213.
    const int hue = color.red == max     ? lean(color.green - color.blue)
                    : color.green == max ? lean(color.blue - color.red) + kHlsThird
                                         : lean(color.red - color.green) + 2 * kHlsThird;
    return Make<Triple>(hue < 0 ? hue + kHlsTurn : hue, sum / 2, (max - min) * 255 / std::min(sum, 2 * 255 - sum));
}

// A sixth of the turn is not a whole number, so the falling slope starts a little above `high`: at yellow, cyan and
// magenta it would pass 255.
int HlsChannel(int hue, int low, int high) {
    if (hue < kHlsTurn / 6) return low + (high - low) * hue * 6 / kHlsTurn;
    if (hue < kHlsTurn / 2) return high;
    if (hue < 2 * kHlsThird) return std::min(low + (high - low) * (2 * kHlsThird - hue) * 6 / kHlsTurn, 255);
    return low;
}

Rgb FromHls(Triple pixel) {
    const auto [hue, light, saturation] = pixel;
    // Makes `light` the mean of the two extremes. Red 255, 0, 0 is stored with light 127 and
    // saturation 255, so high is 510 * 127 / 255 = 254 and low is 0.
    const int high = light < 128 ? (saturation + 255) * light / 255 : light - light * saturation / 255 + saturation;
    const int low = 2 * light - high;
    const int ahead = hue + kHlsThird;
    const int behind = hue - kHlsThird;
    return LowBytes(HlsChannel(ahead > kHlsTurn ? ahead - kHlsTurn : ahead, low, high), HlsChannel(hue, low, high),
                    HlsChannel(behind < 0 ? behind + kHlsTurn : behind, low, high));
}

// ---- Buffers ----

using Pass = void (*)(const void* source, void* target, size_t pixels);

template <class From, class To, class Convert>
void ConvertEach(const void* source, void* target, size_t pixels, Convert convert) {
    for (size_t x = 0; x < pixels; ++x) {
        // The pixel is read whole before its result is stored, so the lines can share memory if
        // the target's pixels are no larger; larger ones would overwrite source not yet read.
        const auto pixel = LoadUnaligned<From>(static_cast<const uint8_t*>(source) + x * sizeof(From));
        StoreUnaligned<To>(static_cast<uint8_t*>(target) + x * sizeof(To), convert(pixel));
    }
}

struct Space {
    Pass toBgr;
    Pass fromBgr;
};

// Builds both passes from a pair of functions on single pixels. Encode({}) is never run; its
// return type names the pixel as stored, so Decode must take that type.
template <auto Decode, auto Encode, class Pixel = decltype(Encode({}))>
constexpr Space kSpace = {
    [](const void* source, void* target, size_t pixels) {
        ConvertEach<Pixel, Triple>(source, target, pixels, [](Pixel pixel) { return ToBgr(Decode(pixel)); });
    },
    [](const void* source, void* target, size_t pixels) {
        ConvertEach<Triple, Pixel>(source, target, pixels, [](Triple pixel) { return Encode(FromBgr(pixel)); });
    },
};

// By ColorSpace.
constexpr Space kSpaces[] = {
    kSpace<FromBgr, ToBgr>, kSpace<FromYuv, ToYuv>, kSpace<FromCmyk, ToCmyk>, kSpace<FromHsv, ToHsv>,
    kSpace<FromHls, ToHls>, kSpace<FromYiq, ToYiq>, kSpace<FromCmy, ToCmy>,
};

void ConvertColorSpace(const void* source, void* target, size_t pixels, unsigned from, unsigned to) {
    // A negative space from the caller has become a huge unsigned number here and fails the same
    // comparison.
    Require(source && target && from < std::size(kSpaces) && to < std::size(kSpaces), ErrBadParameter);
    if (from == ColorSpaceBgr && source != target) return kSpaces[to].fromBgr(source, target, pixels);
    // With the whole line held as BGR first, source and target may be the same memory even where
    // the target's pixels are larger.
    Vector<Triple> between(pixels);
    kSpaces[from].toBgr(source, between.data(), pixels);
    kSpaces[to].fromBgr(between.data(), target, pixels);
}

}  // namespace

// Neither the space nor the lengths are checked here: both lines must hold `pixels` pixels of
// their kind.
void ConvertFromBgr(ColorSpace space, ByteView source, ByteSpan target, size_t pixels) {
    kSpaces[space].fromBgr(source.data(), target.data(), pixels);
}

void ConvertToBgr(ColorSpace space, ByteView source, ByteSpan target, size_t pixels) {
    kSpaces[space].toBgr(source.data(), target.data(), pixels);
}

}  // namespace mivo

using namespace mivo;

// No pixels is a success, whatever the pointers and spaces are; a negative count must not reach
// size_t.
int MV_API MV_ConvertColorSpace(const void* source, void* target, int pixels, int fromSpace, int toSpace) {
    return pixels < 1 ? StatusOk : Guard([&] { ConvertColorSpace(source, target, pixels, fromSpace, toSpace); });
}
