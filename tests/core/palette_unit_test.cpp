/*
 * Checks the size of each grey palette and its first, second and last entries.
 */
#include <gtest/gtest.h>

#include "core/palette.h"

namespace mivo {
namespace {

TEST(GreyPalette, HasTheLevelsOfItsDepthAndKnowsNoOther) {
    // Levels lie 256 / count apart, so short tables end below white: 16 entries step by 16 and
    // finish at 15 * 16 = 240.
    const struct {
        int bits, count, second, last;
    } cases[] = {{1, 2, 128, 128}, {4, 16, 16, 240}, {8, 256, 1, 255}, {BitsGrey, 256, 1, 255}};
    for (const auto& c : cases) {
        const OwnedPalette palette = CreateGreyPalette(c.bits);
        RGBQUAD entries[kMaxColors];
        ASSERT_EQ(PaletteToRgbQuads(palette.get(), entries), c.count) << c.bits;
        EXPECT_EQ(ToRgb(entries[0]), kBlack);
        EXPECT_EQ(ToRgb(entries[1]), Grey(c.second));
        EXPECT_EQ(ToRgb(entries[c.count - 1]), Grey(c.last));
    }
    for (const int bits : {2, 16, 24}) EXPECT_EQ(Guard([&] { CreateGreyPalette(bits); }), ErrBitsPerPixel) << bits;
}

}  // namespace
}  // namespace mivo
