/*
 * Holds the slow model of dithering and the helpers for colours, palettes and packed pixels that
 * the colour tests share. Dithered walks the rows from top to bottom and left to right, adds the
 * error gathered for each pixel, asks a Chooser for an index and spreads the new error through a
 * Kernel. Chooser computes indices for the fixed palettes and otherwise searches with Nearest,
 * remembering answers by 15-bit colour. RowsOf and IndicesOf read bitmaps in storage order, so
 * their results can be compared index by index.
 */
#include "reference.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace mivo::test {
namespace {

// Row 0 is the pixel's own row, where zeros pad the left side so that the middle column is the
// pixel itself. In {0, 0, 7} the 7 goes to the right neighbour.
struct Kernel {
    int divisor;
    std::vector<std::vector<int>> rows;  // each centred under the pixel
};

// Indexed by dither method. In each kernel that has rows, the weights add up to the divisor, so
// the whole error is handed on apart from rounding and the picture's edges. The empty kernels
// spread nothing.
const Kernel kKernels[] = {
    {1, {}},
    {16, {{0, 0, 7}, {3, 5, 1}}},
    {42, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}}},
    {32, {{0, 0, 0, 8, 4}, {2, 4, 8, 4, 2}}},
    {32, {{0, 0, 0, 5, 3}, {2, 4, 5, 4, 2}, {2, 3, 2}}},
    {200, {{0, 0, 0, 0, 32}, {12, 0, 26, 0, 30, 0, 16}, {12, 0, 26, 0, 12}, {5, 0, 12, 0, 12, 0, 5}}},
    {48, {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}}},
    {1, {}},
};

// Sorts colours by which channels dominate, for breaking ties in Nearest: 4 when blue exceeds red,
// 2 when green is the smallest, 1 when green is the largest. {10, 200, 30} gives 5, and greys give
// 0.
int ClassOf(Color color) {
    const auto [r, g, b] = color;
    return 4 * (b > r) + 2 * (g < r && g < b) + (g > r && g > b);
}

// Turns colours into palette indices. known_ holds 1 + the index for each 15-bit key, and 0 where
// no answer has been found yet.
class Chooser {
public:
    Chooser(const Colors& palette, int bits, std::vector<unsigned> known) : bits_(bits), known_(std::move(known)) {
        // Has to look at known_ before the resize below fills it. The size is compared first so
        // that memcmp stays inside the palette, and it compares the reserved bytes too.
        fixed_ = known_.empty() && std::ssize(palette) == 1 << bits &&
                 std::memcmp(palette.data(), FixedColors(bits).data(), 4 * palette.size()) == 0;
        known_.resize(MatchTableSize);
        for (size_t i = 0; i < palette.size(); ++i) {
            if (palette[i].rgbReserved & 3) continue;
            candidates_.push_back(palette[i]);
            // Marked entries are left out of the candidates, so a position found by the search has
            // to be mapped back to a palette index.
            indices_.push_back(i);
            unsigned& slot = known_[KeyOf(ColorOf(palette[i]))];
            // The first entry with a given key keeps it, and a slot filled by the caller is never
            // overwritten.
            if (slot == 0) slot = i + 1;
        }
    }

    int Choose(Color color) {
        const auto [r, g, b] = color;
        if (fixed_ && bits_ == 1) return GreyOf(color) >= 128;
        // One bit per channel, blue highest. {200, 50, 200} lights blue and red, which is 5, and
        // Bright makes it index 13.
        if (fixed_ && bits_ == 4) return Bright(4 * (b >= 128) + 2 * (g >= 128) + (r >= 128));
        // Three bits of red, three of green, two of blue: {255, 128, 64} gives 224 + 16 + 1 = 241.
        if (fixed_) return r / 32 * 32 + g / 32 * 4 + b / 64;
        unsigned& slot = known_[KeyOf(color)];
        // The low three bits are dropped before the search, so the stored answer does not depend
        // on which colour with this key came first.
        if (slot == 0) slot = 1 + indices_[Nearest(candidates_, {r & 0xF8, g & 0xF8, b & 0xF8})];
        return slot - 1;
    }

    int ChooseOrdered(Color color, int t) {
        if (fixed_ && bits_ == 1) return t < GreyOf(color);
        if (fixed_ && bits_ == 4) return Bright(4 * (t < color[2]) + 2 * (t < color[1]) + (t < color[0]));
        // The threshold becomes a shift around zero that shrinks with a deeper palette: t = 252
        // gives 124, 31 or 15 at 1, 4 or 8 bits.
        const int offset = bits_ == 1 ? t - 128 : bits_ == 4 ? t / 4 - 32 : t / 8 - 16;
        // Without the clamp, a shifted channel could give a key outside the table.
        for (int& channel : color) channel = std::clamp(channel + offset, 0, 255);
        return Choose(color);
    }

private:
    static int Bright(int lit) { return lit ? 8 + lit : 0; }

    int bits_;
    bool fixed_;
    std::vector<unsigned> known_;
    Colors candidates_;
    std::vector<int> indices_;
};

}  // namespace

Color ColorOf(RGBQUAD entry) {
    return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
}

Color ColorOf(COLORREF color) {
    return {int(color & 255), int(color >> 8 & 255), int(color >> 16 & 255)};
}

RGBQUAD Entry(Color color, int reserved) {
    return {BYTE(color[2]), BYTE(color[1]), BYTE(color[0]), BYTE(reserved)};
}

int GreyOf(Color color) {
    // The weights add up to 8 and the 4 rounds to nearest, so white stays (2040 + 4) / 8 = 255.
    return (2 * color[0] + 5 * color[1] + color[2] + 4) / 8;
}

int Widened(int field) {
    // Repeats the top bits of a five-bit value at the bottom, so 31 becomes 255 and 16 becomes
    // 132.
    return field * 8 + field / 4;
}

int KeyOf(Color color) {
    return color[0] / 8 * 1024 + color[1] / 8 * 32 + color[2] / 8;
}

Colors FixedColors(int bits) {
    Colors colors(1 << bits);
    MV_GetFixedPalette(colors.data(), bits);
    return colors;
}

Colors RandomColors(int count, unsigned seed) {
    std::mt19937 random(seed);
    Colors colors(count);
    for (RGBQUAD& entry : colors) entry = Entry(ColorOf(COLORREF(random())));
    return colors;
}

Colors PaletteOf(const BitmapRecord& bitmap) {
    Colors colors(bitmap.ColourCount);
    MV_GetBitmapColors(&bitmap, 0, bitmap.ColourCount, colors.data());
    return colors;
}

std::vector<Color> Plain(const Colors& entries) {
    std::vector<Color> colors;
    for (const RGBQUAD entry : entries) colors.push_back(ColorOf(entry));
    return colors;
}

int Nearest(const Colors& palette, Color color) {
    // Pure black takes a black first entry; failing that, pure black or white takes an equal last
    // entry, even if an earlier one matches too. The palette must not be empty.
    if (color == Color{0, 0, 0} && ColorOf(palette.front()) == color) return 0;
    if ((color == Color{0, 0, 0} || color == Color{255, 255, 255}) && ColorOf(palette.back()) == color) {
        return palette.size() - 1;
    }
    const int r = color[0], g = color[1], b = color[2];
    int best = 0;
    int least = 1 << 30;
    for (const RGBQUAD *entry = palette.data(), *end = entry + palette.size(); entry < end && least > 0; ++entry) {
        const int dr = entry->rgbRed - r, dg = entry->rgbGreen - g, db = entry->rgbBlue - b;
        const int distance = dr * dr + dg * dg + db * db;
        // On equal distance, a later entry wins if its class is that of the wanted colour. For
        // grey 8 between greys 0 and 16, both at 192, the second is taken. The loop ends at
        // distance 0, so the first exact match stands.
        if (distance > least || (distance == least && ClassOf(ColorOf(*entry)) != ClassOf(color))) continue;
        least = distance;
        best = entry - palette.data();
    }
    return best;
}

Line RandomBytes(size_t count, unsigned seed) {
    std::minstd_rand random(seed);
    Line bytes(count);
    for (uint8_t& byte : bytes) byte = random() >> 8;
    return bytes;
}

unsigned GetStored(const uint8_t* line, int x, int bits) {
    // Pixels are packed from the high bits down: at 4 bits, pixel 0 is shifted right by 4 and
    // pixel 1 by 0.
    if (bits < 8) return line[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
    unsigned value = 0;
    std::memcpy(&value, line + x * bits / 8, bits / 8);
    return value;
}

void PutStored(uint8_t* line, int x, int bits, unsigned value) {
    if (bits < 8) {
        // Flips just the bits that differ, so neighbours in the byte survive. The value must fit
        // in the given number of bits.
        line[x * bits / 8] ^= (GetStored(line, x, bits) ^ value) << (8 - bits - x * bits % 8);
    } else {
        std::memcpy(line + x * bits / 8, &value, bits / 8);
    }
}

std::vector<std::vector<Color>> RowsOf(BitmapRecord& bitmap) {
    const Image image = ImageOf(bitmap);
    std::vector<std::vector<Color>> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) rows[y].push_back(ColorOf(image.At(x, y)));
    }
    // The image counts rows from the top, while a bottom-up bitmap stores the lowest row first.
    if (bitmap.ViewPerspective == ViewBottomUp) std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<int> IndicesOf(BitmapRecord& bitmap) {
    const Line storage = StorageOf(bitmap);
    std::vector<int> indices;
    for (int y = 0; y < bitmap.Height; ++y) {
        for (int x = 0; x < bitmap.Width; ++x) {
            indices.push_back(GetStored(&storage[y * bitmap.BytesPerLine], x, bitmap.BitsPerPixel));
        }
    }
    return indices;
}

// Bayer's matrix from its bits, and the five cells that depart from it.
int OrderedThreshold(int x, int y) {
    int value = 0;
    // Interleaves the bits of x ^ y and y, lowest bit first, so that it ends up most significant.
    // For x = 1, y = 0 the value is 32 and the threshold 128.
    for (int bit = 0; bit < 3; ++bit) value = 4 * value + 2 * ((x ^ y) >> bit & 1) + (y >> bit & 1);
    // Row and column as two decimal digits, so 52 is row 5, column 2, where the formula alone
    // would give 236.
    const int cell = y % 8 * 10 + x % 8;
    if (cell == 52) return 232;
    return 4 * value - (cell == 30 || cell == 34 || cell == 70 || cell == 74 ? 4 : 0);
}

std::vector<int> Dithered(const std::vector<std::vector<Color>>& rows, int method, const Colors& palette, int bits,
                          std::vector<unsigned> known) {
    Chooser chooser(palette, bits, std::move(known));
    const Kernel& kernel = kKernels[method];
    // The widest kernel row reaches three columns to either side and the deepest kernel three rows
    // down, so spreading needs no bounds checks. There must be at least one row, since its length
    // sets the width.
    const int margin = 3;
    std::vector sums(rows.size() + margin, std::vector<Color>(rows[0].size() + 2 * margin));
    std::vector<int> indices;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            Color color = rows[y][x];
            for (int c = 0; c < 3; ++c)
                color[c] = std::clamp(color[c] + sums[y][x + margin][c] / kernel.divisor, 0, 255);
            indices.push_back(method == DitherOrdered ? chooser.ChooseOrdered(color, OrderedThreshold(x, y))
                                                      : chooser.Choose(color));
            const Color chosen = ColorOf(palette[indices.back()]);
            for (size_t down = 0; down < kernel.rows.size(); ++down) {
                Color* sum = &sums[y + down][x + margin - kernel.rows[down].size() / 2];
                for (const int weight : kernel.rows[down]) {
                    for (int c = 0; c < 3; ++c) (*sum)[c] += weight * (color[c] - chosen[c]);
                    ++sum;
                }
            }
        }
    }
    return indices;
}

}  // namespace mivo::test
