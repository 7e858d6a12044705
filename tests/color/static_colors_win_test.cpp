// Runs on the usual screen, and again on one with a palette (see extra.cmake).
#include <gtest/gtest.h>

#include <cstdlib>

#include "reference.h"

namespace mivo::test {
namespace {

std::vector<Color> SystemPalette() {
    HDC screen = GetDC(nullptr);
    std::vector<PALETTEENTRY> entries(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE ? 256 : 0);
    if (!entries.empty()) GetSystemPaletteEntries(screen, 0, entries.size(), entries.data());
    ReleaseDC(nullptr, screen);
    std::vector<Color> colors;
    for (const PALETTEENTRY entry : entries) colors.push_back({entry.peRed, entry.peGreen, entry.peBlue});
    return colors;
}

TEST(StaticColors, StandAtBothEndsOnAPaletteDeviceOnly) {
    const std::vector<Color> system = SystemPalette();
    ASSERT_EQ(!system.empty(), std::getenv("MIVO_SCREEN_DEPTH") != nullptr);
    const Image image{2, 1, {RGB(99, 66, 33), RGB(33, 66, 99)}};
    Bitmap bitmap = FromImage(image);
    ASSERT_EQ(MV_ColorResBitmap(&bitmap, &bitmap, 8, ColorResStaticColors, nullptr, 0, nullptr, nullptr), StatusOk);
    EXPECT_EQ(ImageOf(bitmap), image);

    const int half = system.empty() ? 0 : 10;
    std::vector<Color> expected(256);
    std::copy_n(system.begin(), half, expected.begin());
    std::copy_n(system.rbegin(), half, expected.rbegin());
    expected[half] = {33, 66, 99};
    expected[half + 1] = {99, 66, 33};
    EXPECT_EQ(Plain(PaletteOf(bitmap)), expected);
}

}  // namespace
}  // namespace mivo::test
