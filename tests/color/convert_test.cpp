/*
 * Compares MV_ConvertBuffer with a slow reference that works pixel by pixel. Format decodes a
 * stored pixel to a Color and encodes a Color again, and Converted applies this to a line. The
 * main test runs every pair of formats through both, with the library converting in place. The
 * others cover palettes with equal entries and arguments that must be refused.
 */
#include <gtest/gtest.h>

#include <climits>

#include "reference.h"

namespace mivo::test {
namespace {

struct Format {
    int bits;
    int order = OrderBgr;
    Colors palette;  // empty for the fixed one

    int Stored() const { return bits == BitsGrey ? 8 : bits; }
    Colors Entries() const { return palette.empty() ? FixedColors(bits) : palette; }
    // A null palette asks the library for its fixed one, which Entries matches with FixedColors.
    const RGBQUAD* Argument() const { return palette.empty() ? nullptr : palette.data(); }

    Color Decode(unsigned pixel) const {
        if (bits == BitsGrey) return {int(pixel), int(pixel), int(pixel)};
        if (bits <= 8) return ColorOf(Entries()[pixel]);
        Color color;
        // With OrderRgb the lowest field or byte is the first channel; with OrderBgr it is the
        // last.
        for (int i = 0; i < 3; ++i) color[i] = bits == 16 ? Widened(pixel >> 5 * i & 31) : pixel >> 8 * i & 255;
        return order == OrderRgb ? color : Color{color[2], color[1], color[0]};
    }

    unsigned Encode(Color color) const {
        if (bits == BitsGrey) return GreyOf(color);
        if (bits <= 8) return Nearest(Entries(), color);
        if (order == OrderBgr) std::swap(color[0], color[2]);
        return bits == 16 ? KeyOf({color[2], color[1], color[0]}) : color[0] | color[1] << 8 | color[2] << 16;
    }
};

std::vector<Format> AllFormats() {
    std::vector<Format> formats = {{BitsGrey}};
    for (const int bits : {1, 4, 8})
        formats.insert(formats.end(), {{bits}, {bits, OrderRgb, RandomColors(1 << bits, bits)}});
    for (const int bits : {16, 24, 32}) formats.insert(formats.end(), {{bits, OrderRgb}, {bits, OrderBgr}});
    return formats;
}

Line Converted(const Line& line, int width, const Format& from, const Format& to) {
    Line result = line;
    // The same list element on both sides, told by its address, means no change at all. Going
    // through colours would lose bit 15 of a 16-bit pixel and could swap indices whose entries are
    // equal.
    for (int x = 0; &from != &to && x < width; ++x) {
        const unsigned pixel = GetStored(line.data(), x, from.Stored());
        // The fourth byte is kept from 32 to 32 bits and becomes 0 when the source has another
        // depth.
        const unsigned spare = from.bits == 32 && to.bits == 32 ? pixel & 0xFF000000 : 0;
        PutStored(result.data(), x, to.Stored(), to.Encode(from.Decode(pixel)) | spare);
    }
    return result;
}

// The buffer is no longer than it must be, and all of it is compared, so the spare bits are too.
TEST(ConvertBuffer, ConvertsEveryPairInPlace) {
    const std::vector<Format> formats = AllFormats();
    for (const Format& from : formats) {
        for (const Format& to : formats) {
            // At one bit, 43 pixels take 6 bytes and leave 5 spare bits, while 8 pixels leave
            // none.
            for (const int width : {1, 2, 7, 8, 43}) {
                Line line = RandomBytes((width * std::max(from.Stored(), to.Stored()) + 7) / 8, width);
                const Line expected = Converted(line, width, from, to);
                ASSERT_EQ(MV_ConvertBuffer(line.data(), width, from.bits, to.bits, from.order, to.order,
                                           from.Argument(), to.Argument()),
                          StatusOk);
                ASSERT_EQ(line, expected)
                    << "format " << &from - formats.data() << " to " << &to - formats.data() << ", width " << width;
            }
        }
    }
}

TEST(ConvertBuffer, KeepsIndicesWhenTheTargetPaletteBeginsWithTheSources) {
    // All entries are equal, so a search for the nearest colour could not yield both 3 and 12; the
    // indices must be carried over.
    const Colors twins(256, Entry({9, 9, 9}));
    Line line = {0x3C, 0};
    ASSERT_EQ(MV_ConvertBuffer(line.data(), 2, 4, 8, 0, 0, twins.data(), twins.data()), StatusOk);
    EXPECT_EQ(line, (Line{3, 12}));
}

TEST(ConvertBuffer, RefusesBadArgumentsUntouched) {
    // INT_MAX pixels at 32 bits would overflow an int count of bytes. The other cases have a
    // width, depth or order outside the accepted values.
    const struct {
        int width, from, to, fromOrder, toOrder;
    } cases[] = {{0, 24, 8, 1, 1}, {-1, 24, 8, 1, 1}, {INT_MAX, 8, 32, 1, 1}, {1, 2, 8, 1, 1},
                 {1, 8, 15, 1, 1}, {1, 24, 8, 2, 1},  {1, 8, 16, 1, -1},      {1, INT_MIN, 8, 1, 1}};
    Line line = {1, 2, 3, 4};
    for (const auto& c : cases) {
        EXPECT_EQ(MV_ConvertBuffer(line.data(), c.width, c.from, c.to, c.fromOrder, c.toOrder, nullptr, nullptr),
                  ErrBadParameter)
            << &c - cases;
    }
    EXPECT_EQ(line, (Line{1, 2, 3, 4}));
    EXPECT_EQ(MV_ConvertBuffer(nullptr, 1, 8, 8, 1, 1, nullptr, nullptr), ErrBadParameter);
    EXPECT_EQ(MV_ConvertBuffer(line.data(), 1, 8, BitsGrey, 5, 5, nullptr, nullptr), StatusOk);  // no order applies
}

}  // namespace
}  // namespace mivo::test
