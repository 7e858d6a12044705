/*
 * Checks changes of intensity, contrast, hue and saturation, histograms, and the splitting of a
 * bitmap into colour planes and back. ExpectRecolored runs a call on a copy and compares it with a
 * function of single colours; the curves use short grey rows with their results in a table. Hue
 * and saturation are expected through the engine's own conversion, so those tests judge the step
 * and not the colour formula. The plane tests also check what a failure or a stop leaves behind.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "reference.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

using Call = std::function<int(BitmapRecord*)>;

Image Greys(const std::vector<int>& levels) {
    return MakeImage(levels.size(), 1, [&](int x, int) { return RGB(levels[x], levels[x], levels[x]); });
}

// Palettes change and their pixels stay; direct pixels change and keep a fourth byte.
void ExpectRecolored(BitmapRecord& source, const Call& call, const std::function<COLORREF(COLORREF)>& change) {
    Image colors = ColorsOf(source);
    for (COLORREF& color : colors.pixels) color = change(color);
    Bitmap bitmap = CopyOf(source);
    ASSERT_EQ(call(&bitmap), StatusOk);
    Image raw = RawOf(source);
    if (source.BitsPerPixel <= 8) {
        EXPECT_EQ(ColorsOf(bitmap), colors);
    } else {
        const Image encoded = Encoded(source, colors);
        // A 32 bit pixel keeps its top byte, but the mask drops the spare bit of a 16 bit pixel,
        // which is therefore expected to come out as 0.
        for (size_t i = 0; i < raw.pixels.size(); ++i) raw.pixels[i] = (raw.pixels[i] & 0xFF000000) | encoded.pixels[i];
    }
    EXPECT_EQ(RawOf(bitmap), raw);
}

TEST(Tone, ATableMapsTheChosenChannels) {
    uint8_t table[256];
    // 37 is odd, so the table holds 256 different levels and a wrong entry cannot pass for the
    // right one: 7 goes to 270 - 256 = 14.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 37 + 11);
    ForEachPicture({{1, 1}, {21, 5}}, [&](Bitmap& source) {
        for (const int channel : {ChannelAll, ChannelRed, ChannelGreen, ChannelBlue}) {
            const auto map = [&](COLORREF color) {
                return FromChannels([&](int c) {
                    return channel == ChannelAll || channel == c + 1 ? table[Channel(color, c)] : Channel(color, c);
                });
            };
            ExpectRecolored(source, [&](auto* b) { return MV_RemapBitmapIntensity(b, table, channel); }, map);
        }
    });
}

TEST(Tone, Curves) {
    // Many levels sit where a curve changes: 126 and 127 lie on either side of a posterizing step,
    // and 229 + 26 just reaches 255. Equalizing {9, 9, 50, 51} gives each level the share of
    // pixels up to it: 2 of 4 is 127, 3 of 4 is 191 and 4 of 4 is 255. A picture of the one level
    // 77 has no range to stretch and must stay.
    const struct {
        Call call;
        std::vector<int> before;
        std::vector<int> after;
    } cases[] = {
        {[](auto* b) { return MV_ChangeBitmapIntensity(b, 100); }, {0, 229, 230}, {26, 255, 255}},
        {[](auto* b) { return MV_ChangeBitmapIntensity(b, -1000); }, {0, 254, 255}, {0, 0, 1}},
        {[](auto* b) { return MV_ChangeBitmapContrast(b, 100); }, {5, 127, 128, 250}, {0, 114, 141, 255}},
        {[](auto* b) { return MV_ChangeBitmapContrast(b, -1000); }, {0, 100, 200, 255}, {127, 128, 128, 128}},
        {[](auto* b) { return MV_PosterizeBitmap(b, 2); }, {126, 127}, {0, 255}},
        {[](auto* b) { return MV_PosterizeBitmap(b, 3); }, {63, 64, 190, 191}, {0, 128, 128, 255}},
        {[](auto* b) { return MV_PosterizeBitmap(b, UINT_MAX); }, {0, 77, 255}, {0, 77, 255}},
        {[](auto* b) { return MV_InvertBitmap(b); }, {0, 100}, {255, 155}},
        {[](auto* b) { return MV_IntensityDetectBitmap(b, 10, 20); }, {9, 10, 20, 21}, {0, 255, 255, 0}},
        {[](auto* b) { return MV_GammaCorrectBitmap(b, UINT_MAX); }, {0, 1}, {0, 255}},
        {[](auto* b) { return MV_HistoEqualizeBitmap(b); }, {9, 9, 50, 51}, {127, 127, 191, 255}},
        {[](auto* b) { return MV_StretchBitmapIntensity(b); }, {100, 149, 150, 151, 200}, {0, 125, 127, 129, 255}},
        {[](auto* b) { return MV_StretchBitmapIntensity(b); }, {77, 77}, {77, 77}},
        {[](auto* b) { return MV_HistoContrastBitmap(b, 100); }, {20, 39, 40, 61}, {7, 26, 53, 74}},
        {[](auto* b) { return MV_HistoContrastBitmap(b, -100); }, {20, 39, 41, 61}, {32, 40, 40, 49}},
    };
    for (const auto& [call, before, after] : cases) {
        Bitmap bitmap = FromImage(Greys(before));
        EXPECT_EQ(call(&bitmap), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), Greys(after));
    }
}

TEST(Tone, GammaAgreesWithNetpbm) {
    // The channels rise, fall and rise at half speed, so a mix-up between them shows; red and
    // green pass through all 256 levels.
    const Image ramp = MakeImage(256, 1, [](int x, int) { return RGB(x, 255 - x, x / 2); });
    WriteFileBytes("in.ppm", ToPpm(ramp));
    for (const int gamma : {45, 100, 220}) {
        // The engine takes gamma in hundredths and pnmgamma as a plain number: 45 becomes 0.45.
        MustRun("pnmgamma " + std::to_string(gamma / 100.0) + " in.ppm > out.ppm");
        Bitmap bitmap = FromImage(ramp);
        EXPECT_EQ(MV_GammaCorrectBitmap(&bitmap, gamma), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), ParsePnm(ReadFileBytes("out.ppm"))) << gamma;
    }
}

TEST(Tone, HistogramsCountEveryPixelOnce) {
    ForEachPicture({{1, 1}, {8, 2}, {21, 5}}, [](Bitmap& bitmap) {
        for (const int channel : {ChannelAll, ChannelRed, ChannelGreen, ChannelBlue}) {
            std::vector<unsigned> expected(256);
            for (const COLORREF color : ImageOf(bitmap).pixels) {
                ++expected[channel == ChannelAll ? GreyOf(color) : Channel(color, channel - 1)];
            }
            // Filled with 99 so that counts added to the old contents, or left unset, show up.
            std::vector<unsigned> counted(256, 99);
            EXPECT_EQ(MV_GetBitmapHistogram(&bitmap, counted.data(), channel), StatusOk);
            EXPECT_EQ(counted, expected) << channel;
        }
    });
}

// More than 2^32 / 255 pixels, all of one level.
TEST(Tone, SumsOverALargeBitmapDoNotOverflow) {
    Bitmap bitmap;
    // 4200 * 4200 is 17640000 pixels, and times 255 that is 4498200000, past the 4294967296 of 32
    // bits. With a single level the share up to it is the whole, hence white.
    ASSERT_EQ(MV_CreateBitmap(&bitmap, AllocTypeDefault, 4200, 4200, 1, 0, nullptr, ViewBottomUp), StatusOk);
    EXPECT_EQ(MV_HistoEqualizeBitmap(&bitmap), StatusOk);
    EXPECT_EQ(MV_GetPixelColor(&bitmap, 0, 0), RGB(255, 255, 255));
}

TEST(Tone, PaletteSlotsAndEntryFlags) {
    // An RGBQUAD lists blue first, so the first entry is pure red with 1 in rgbReserved.
    const RGBQUAD entries[] = {{0, 0, 255, 1}, {10, 20, 30, 0}};
    const auto first = [](BitmapRecord& bitmap) {
        RGBQUAD entry{};
        MV_GetBitmapColors(&bitmap, 0, 1, &entry);
        return std::array<int, 4>{entry.rgbRed, entry.rgbGreen, entry.rgbReserved, bitmap.PaletteSlots[0].rgbGreen};
    };
    Bitmap bitmap = MakePicture(3, 3, {1});
    MV_PutBitmapColors(&bitmap, 0, 2, entries);
    MV_InvertBitmap(&bitmap);
    EXPECT_EQ(first(bitmap), (std::array{0, 255, 1, 0})) << "identity slots stay";
    bitmap.Flags &= ~BmpFlagIdentityIndices;
    MV_InvertBitmap(&bitmap);
    // The second inversion brings red back, and 120 degrees turns it to green. With 256 hue steps
    // to the circle, 120 becomes 85 steps, or 119.5 degrees, so a red of 2 remains.
    MV_ChangeBitmapHue(&bitmap, 120);
    EXPECT_EQ(first(bitmap), (std::array{2, 255, 0, 255}));

    // Only the colours that the bitmap counts are its own.
    Bitmap counted = MakePicture(3, 3, {8});
    std::array<RGBQUAD, 256> before;
    MV_GetBitmapColors(&counted, 0, 256, before.data());
    counted.ColourCount = 16;
    EXPECT_EQ(MV_InvertBitmap(&counted), StatusOk);
    EXPECT_EQ(MV_ChangeBitmapSaturation(&counted, 500), StatusOk);
    std::array<RGBQUAD, 256> after;
    MV_GetBitmapColors(&counted, 0, 256, after.data());
    EXPECT_NE(after[15].rgbGreen, before[15].rgbGreen);
    // Entries 16 to 255 must stay the same byte for byte, rgbReserved included.
    EXPECT_EQ(std::memcmp(&after[16], &before[16], 240 * sizeof(RGBQUAD)), 0);
}

// Converts in place, with the same three bytes as source and target. The trip to HSV and back
// rounds, and the expected colours must take the same rounding.
COLORREF ChangedInHsv(COLORREF color, const std::function<void(uint8_t*)>& change) {
    uint8_t pixel[] = {uint8_t(Channel(color, 2)), uint8_t(Channel(color, 1)), uint8_t(Channel(color, 0))};
    MV_ConvertColorSpace(pixel, pixel, 1, ColorSpaceBgr, ColorSpaceHsv);
    change(pixel);
    MV_ConvertColorSpace(pixel, pixel, 1, ColorSpaceHsv, ColorSpaceBgr);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

TEST(Tone, HueAndSaturation) {
    ForEachPicture({{21, 3}}, [](Bitmap& source) {
        // The pairs are degrees and byte steps: -100 is 260 degrees, and 260 * 256 / 360 rounds to
        // 185; INT_MAX leaves 127 degrees after whole turns, which gives 90.
        for (const auto& [degrees, step] : {std::pair{90, 64}, {-100, 185}, {INT_MAX, 90}}) {
            const auto turn = [by = step](COLORREF color) {
                // The byte wraps at 256 as the hue circle does: 200 + 185 becomes 129.
                return ChangedInHsv(color, [&](uint8_t* hsv) { hsv[0] += by; });
            };
            ExpectRecolored(source, [by = degrees](auto* b) { return MV_ChangeBitmapHue(b, by); }, turn);
        }
        for (const auto& [change, step] : {std::pair{200, 51}, {-1000, -254}}) {
            const auto add = [by = step](uint8_t* hsv) { hsv[1] = std::clamp(hsv[1] + by, 0, 255); };
            ExpectRecolored(
                source, [by = change](auto* b) { return MV_ChangeBitmapSaturation(b, by); },
                [&](COLORREF color) { return ChangedInHsv(color, add); });
        }
        // These two must leave the colours exactly alone, without even the rounding of a trip
        // through HSV.
        ExpectRecolored(source, [](auto* b) { return MV_ChangeBitmapHue(b, 360); }, std::identity());
        ExpectRecolored(source, [](auto* b) { return MV_ChangeBitmapSaturation(b, -5); }, std::identity());
    });
}

// The pointers aim at the records of the same object, so a copy would still point into the one it
// was made from.
struct Planes {
    Bitmap records[4];
    BitmapRecord* pointers[4] = {&records[0], &records[1], &records[2], &records[3]};
};

TEST(ColorPlanes, HoldTheComponentsAndMergeBack) {
    // Indexed by mode, so the order must follow that of the Separate constants.
    const int spaces[] = {ColorSpaceBgr, ColorSpaceCmyk, ColorSpaceHsv, ColorSpaceHls, ColorSpaceCmy};
    ForEachPicture({{7, 3}}, [&](Bitmap& bitmap) {
        for (unsigned mode = SeparateBgr; mode <= SeparateCmy; ++mode) {
            Planes planes;
            Bitmap merged;
            ASSERT_EQ(MV_ColorSeparateBitmap(&bitmap, planes.pointers, mode), StatusOk);
            ASSERT_EQ(MV_ColorMergeBitmap(&merged, planes.pointers, mode), StatusOk);
            Image components = ImageOf(bitmap);
            Image back = components;
            for (size_t i = 0; i < back.pixels.size(); ++i) {
                uint8_t bgr[] = {GetBValue(back.pixels[i]), GetGValue(back.pixels[i]), GetRValue(back.pixels[i])};
                // A COLORREF serves here as four plain bytes, so that Channel can read component i
                // below, with the fourth byte used for CMYK.
                MV_ConvertColorSpace(bgr, &components.pixels[i], 1, ColorSpaceBgr, spaces[mode]);
                MV_ConvertColorSpace(&components.pixels[i], bgr, 1, spaces[mode], ColorSpaceBgr);
                back.pixels[i] = RGB(bgr[2], bgr[1], bgr[0]);
            }
            EXPECT_EQ(ImageOf(merged), back) << mode;
            for (int i = 0; i < (mode == SeparateCmyk ? 4 : 3); ++i) {
                const auto grey = [&](int x, int y) { return Channel(components.At(x, y), i) * 0x010101; };
                EXPECT_EQ(ImageOf(planes.records[i]), MakeImage(7, 3, grey)) << mode << ", plane " << i;
                EXPECT_EQ(planes.records[i].ViewPerspective, bitmap.ViewPerspective);
            }
        }
    });
}

TEST(ColorPlanes, UnlikePlanesMergeFromTheTopLeft) {
    Planes planes = {{MakePicture(9, 4, {1}), MakePicture(5, 8, {32, OrderRgb, ViewTopDown}), MakePicture(6, 6, {4})}};
    Bitmap merged;
    ASSERT_EQ(MV_ColorMergeBitmap(&merged, planes.pointers, SeparateBgr), StatusOk);
    // The planes come as blue, green and red, while FromChannels asks for red first. The merge
    // takes the smallest width and height among them, 5 and 4.
    const Image images[] = {ImageOf(planes.records[2]), ImageOf(planes.records[1]), ImageOf(planes.records[0])};
    const auto color = [&](int x, int y) { return FromChannels([&](int c) { return GreyOf(images[c].At(x, y)); }); };
    EXPECT_EQ(ImageOf(merged), MakeImage(5, 4, color));
}

TEST(ColorPlanes, AFailureFreesSeparatedPlanesButAStopKeepsTheMerge) {
    Bitmap bitmap = MakePicture(4, 4);
    Planes planes;
    {
        const ProgressLog log(2);
        EXPECT_EQ(MV_ColorSeparateBitmap(&bitmap, planes.pointers, SeparateCmyk), ProgressLog::kStop);
        for (const Bitmap& plane : planes.records) EXPECT_FALSE(plane.Flags & BmpFlagAllocated);
    }
    // CMYK needs the fourth pointer and is refused without it; the BGR calls below use three
    // planes, so the null does not matter to them.
    planes.pointers[3] = nullptr;
    EXPECT_EQ(MV_ColorSeparateBitmap(&bitmap, planes.pointers, SeparateCmyk), ErrBadParameter);
    for (const Bitmap& plane : planes.records) EXPECT_FALSE(plane.Flags & BmpFlagAllocated);

    Bitmap merged;
    EXPECT_EQ(MV_ColorMergeBitmap(&merged, planes.pointers, SeparateBgr), ErrNoBitmap);
    ASSERT_EQ(MV_ColorSeparateBitmap(&bitmap, planes.pointers, SeparateBgr), StatusOk);
    const ProgressLog log(1);
    EXPECT_EQ(MV_ColorMergeBitmap(&merged, planes.pointers, SeparateBgr), ProgressLog::kStop);
    const Image whole = ImageOf(bitmap);
    // A stopped merge keeps the row that is done, and the rest stays 0.
    EXPECT_EQ(ImageOf(merged), MakeImage(4, 4, [&](int x, int y) { return y == 0 ? whole.At(x, y) : 0; }));
}

}  // namespace
}  // namespace mivo::test
