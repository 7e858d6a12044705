#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "reference.h"

namespace mivo::test {
namespace {

using Values = std::vector<int>;

constexpr int kPixelBytes[] = {3, 6, 4, 3, 3, 6, 3};

Values Rgb(int r, int g, int b) {
    return {b & 255, g & 255, r & 255};
}

int Up(int channel) {
    return channel * 16384 / 255;
}

int Down(int value) {
    return value * 255 / 16384;
}

Values FromHsv(int h, int s, int v) {
    const int d = h * 360 >> 8, p = (255 - s) * v / 255, q = v - p;
    if (d <= 60) return Rgb(v, p + q * d / (120 - d), p);
    if (d <= 120) return Rgb(p + q * (120 - d) / d, v, p);
    if (d <= 180) return Rgb(p, v, p + q * (d - 120) / (240 - d));
    if (d <= 240) return Rgb(p, p + q * (240 - d) / (d - 120), v);
    if (d <= 300) return Rgb(p + q * (d - 240) / (360 - d), p, v);
    return Rgb(v, p, p + q * (360 - d) / (d - 240));
}

Values FromHls(int hue, int l, int s) {
    if (s == 0) return Rgb(l, l, l);
    const int m2 = l < 128 ? (s + 255) * l / 255 : l - l * s / 255 + s, m1 = 2 * l - m2;
    const auto f = [&](int h) {
        return std::min(255, h < 42    ? m1 + (m2 - m1) * h * 6 / 255
                             : h < 127 ? m2
                             : h < 170 ? m1 + (m2 - m1) * (170 - h) * 6 / 255
                                       : m1);
    };
    return Rgb(f(hue > 170 ? hue - 170 : hue + 85), f(hue), f(hue < 85 ? hue + 170 : hue - 85));
}

Values Decode(int space, const Values& pixel) {
    const int a = pixel[0], b = pixel[1], c = pixel[2];
    const auto lit = [&](int ink) { return std::max(0, 255 - ink - pixel[3]); };
    switch (space) {
        case ColorSpaceYuv:
            return Rgb(Down(a + c), Down((1000 * a - 114 * (a + b) - 299 * (a + c)) / 587), Down(a + b));
        case ColorSpaceCmyk: return Rgb(lit(a), lit(b), lit(c));
        case ColorSpaceHsv: return FromHsv(a, b, c);
        case ColorSpaceHls: return FromHls(a, b, c);
        case ColorSpaceYiq:
            return Rgb(Down((1003 * a + 955 * b + 618 * c) / 1000), Down((997 * a - 271 * b - 645 * c) / 1000),
                       Down((1008 * a - 1110 * b + 1700 * c) / 1000));
        case ColorSpaceCmy: return Rgb(255 - a, 255 - b, 255 - c);
        default: return pixel;
    }
}

Values Encode(int space, const Values& pixel) {
    const int b = pixel[0], g = pixel[1], r = pixel[2];
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), range = max - min;
    const int luma = (587 * Up(g) + 299 * Up(r) + 114 * Up(b)) / 1000;
    switch (space) {
        case ColorSpaceYuv: return {luma, Up(b) - luma, Up(r) - luma};
        case ColorSpaceCmyk: return {max - r, max - g, max - b, 255 - max};
        case ColorSpaceHsv: {
            if (range == 0) return {0, 0, max};
            const auto [k, x, y] = b == min ? Color{0, g, r} : r == min ? Color{1, b, g} : Color{2, r, b};
            return {(30720 * k + 30720 * (x - min) / (x + y - 2 * min) + 180) / 360 % 256, range * 255 / max, max};
        }
        case ColorSpaceHls: {
            if (range == 0) return {0, max, 0};
            const auto [base, x, y] = r == max ? Color{0, g, b} : g == max ? Color{85, b, r} : Color{170, r, g};
            return {((x - y) * 255 / (6 * range) + base + 255) % 255, (max + min) / 2,
                    range * 255 / (max + min < 256 ? max + min : 510 - max - min)};
        }
        case ColorSpaceYiq:
            return {luma, (596 * Up(r) - 275 * Up(g) - 321 * Up(b)) / 1000,
                    (212 * Up(r) - 528 * Up(g) + 311 * Up(b)) / 1000};
        case ColorSpaceCmy: return {255 - r, 255 - g, 255 - b};
        default: return pixel;
    }
}

Values PixelAt(const Line& line, int x, int space) {
    const uint8_t* at = &line[x * kPixelBytes[space]];
    if (kPixelBytes[space] < 6) return {at, at + kPixelBytes[space]};
    int16_t wide[3];
    std::memcpy(wide, at, sizeof wide);
    return {wide, wide + 3};
}

// Random bytes, so the wide spaces go far outside the cube; a third of them from a few values, for ties and greys.
TEST(ColorSpace, ConvertsEveryPairInPlaceAndApart) {
    for (int from = 0; from <= ColorSpaceCmy; ++from) {
        for (int to = 0; to <= ColorSpaceCmy; ++to) {
            const int pixels = from == ColorSpaceBgr || to == ColorSpaceBgr ? 3000 : 30;
            Line source = RandomBytes(pixels * kPixelBytes[from], 7 * from + to + 1);
            for (size_t i = 0; i < source.size() / 3; ++i) source[i] = source[i] % 4 * 85;
            Line apart(pixels * kPixelBytes[to]);
            Line shared = source;
            shared.resize(std::max(source.size(), apart.size()));
            ASSERT_EQ(MV_ConvertColorSpace(source.data(), apart.data(), pixels, from, to), StatusOk);
            ASSERT_EQ(MV_ConvertColorSpace(shared.data(), shared.data(), pixels, from, to), StatusOk);
            ASSERT_TRUE(std::equal(apart.begin(), apart.end(), shared.begin())) << from << " to " << to;
            for (int x = 0; x < pixels; ++x) {
                ASSERT_EQ(PixelAt(apart, x, to), Encode(to, Decode(from, PixelAt(source, x, from))))
                    << from << " to " << to << " at " << x;
            }
        }
    }
}

TEST(ColorSpace, BringsThePureColoursBack) {
    for (int space = ColorSpaceYuv; space <= ColorSpaceCmy; ++space) {
        for (int corner = 0; corner < 8; ++corner) {
            const Line color = {uint8_t(corner & 1 ? 255 : 0), uint8_t(corner & 2 ? 255 : 0),
                                uint8_t(corner & 4 ? 255 : 0)};
            Line there(6), back(3);
            MV_ConvertColorSpace(color.data(), there.data(), 1, ColorSpaceBgr, space);
            MV_ConvertColorSpace(there.data(), back.data(), 1, space, ColorSpaceBgr);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], color[c], 9) << "space " << space << ", corner " << corner;
        }
    }
}

TEST(ColorSpace, RefusesBadArguments) {
    uint8_t pixel[6] = {};
    EXPECT_EQ(MV_ConvertColorSpace(pixel, pixel, 1, 7, 0), ErrBadParameter);
    EXPECT_EQ(MV_ConvertColorSpace(pixel, pixel, 1, 1, -1), ErrBadParameter);
    EXPECT_EQ(MV_ConvertColorSpace(nullptr, pixel, 1, 0, 1), ErrBadParameter);
    EXPECT_EQ(MV_ConvertColorSpace(pixel, nullptr, 1, 0, 1), ErrBadParameter);
    EXPECT_EQ(MV_ConvertColorSpace(pixel, pixel, INT_MAX, 1, 0), ErrNoMemory);
    EXPECT_EQ(MV_ConvertColorSpace(nullptr, nullptr, 0, 0, 1), StatusOk);
}

}  // namespace
}  // namespace mivo::test
