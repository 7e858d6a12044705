// What other parts of the library rely on, and no export shows.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "color/dither.h"
#include "color/sine.h"
#include "reference.h"

namespace mivo::test {
namespace {

TEST(LineConverter, GivesTheSameApartAsInPlace) {
    const int width = 40;
    for (const Layout from : AllLayouts()) {
        for (const Layout to : AllLayouts()) {
            // A converter is given no view, so other views would repeat the same check.
            if (from.view != ViewTopDown || to.view != ViewTopDown) continue;
            const LineConverter converter({from.bits, from.order, ToPalette(FixedPalette(4))},
                                          {to.bits, to.order, ToPalette(FixedPalette(4))});
            // The line must hold both source and result, so the larger depth sets its size. Forty
            // pixels fill whole bytes at any depth, so no spare bits enter the comparison.
            Line line = RandomBytes(GetBytesPerLine(width, std::max(StoredBits(from.bits), StoredBits(to.bits))), 1);
            Line apart(RowBytes(width, StoredBits(to.bits)));
            // Goes first, while the line still holds the source.
            converter.Convert(line, apart, width);
            converter.Convert(line, line, width);
            line.resize(apart.size());
            ASSERT_EQ(apart, line) << from << " to " << to;
        }
    }
}

TEST(LineConverter, NeitherItNorTheDithererPassesAShortLine) {
    const LineConverter converter({24}, {32});
    Ditherer ditherer({24}, 2, DitherOrdered, FixedPalette(8), 8);
    // Two pixels take 6 bytes at 24 bits and 8 at 32, so 8 bytes are enough for either side of the
    // converter and 1 for neither.
    Line ample(8);
    Line scant(1);
    EXPECT_THROW(converter.Convert(scant, ample, 2), Failure);
    EXPECT_THROW(converter.Convert(ample, scant, 2), Failure);
    EXPECT_THROW(ditherer.DitherLine(scant, ample), Failure);
    EXPECT_THROW(ditherer.DitherLine(ample, scant), Failure);
}

TEST(ConvertPixelBytes, FillsFieldsWithOnesAndDropsTheFourthByte) {
    // The words 0xFC01 and 0x4020 hold the fields 1, 0, 31 and 0, 1, 16 from the lowest up. A
    // field above 0 gets ones in its three new low bits, so 1 gives 15 and 16 gives 135, while 0
    // stays 0.
    Line words = {0x01, 0xFC, 0x20, 0x40, 0, 0};
    ConvertPixelBytes(words, 2, 2);
    EXPECT_EQ(words, (Line{15, 0, 255, 0, 15, 135}));
    Line quads = {1, 2, 3, 4, 5, 6, 7, 8};
    ConvertPixelBytes(quads, 2, 4);
    EXPECT_EQ(quads, (Line{1, 2, 3, 5, 6, 7, 7, 8}));
    EXPECT_THROW(ConvertPixelBytes(words, 3, 2), Failure);
}

TEST(Sine, IsRoundedAlikeByEveryRuntimeAndFoldsIntoAQuarter) {
    for (int angle = 0; angle <= kQuarterTurn; ++angle) {
        const double exact = kQ14One * std::sin(angle * std::numbers::pi / kHalfTurn);
        const int sine = SinHundredthDegree(angle);
        // A margin below one half means that no angle falls so near a tie that a slightly
        // different std::sin could round it the other way.
        ASSERT_LT(std::abs(sine - exact), 0.5 - 1e-7) << angle;
        ASSERT_EQ(SinHundredthDegree(kHalfTurn - angle), sine);
        ASSERT_EQ(SinHundredthDegree(kHalfTurn + angle), -sine);
        ASSERT_EQ(SinHundredthDegree(-angle), -sine);
        ASSERT_EQ(CosHundredthDegree(kQuarterTurn - angle), sine);
    }
    EXPECT_EQ(SinHundredthDegree(4500), 11585);
}

}  // namespace
}  // namespace mivo::test
