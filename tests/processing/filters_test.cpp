/*
 * Checks the filters against models that are slow but plain. Filtered collects the window round a
 * pixel and hands it to a function, which gives a convolution, a mean or a median; mosaic, noise
 * and underlay have models of their own. Where raw pixels are compared, the model's colours first
 * go through the encoding of the picture under test. Models built on ColorsOf go with Encoded and
 * those built on ImageOf with EncodedFromTop, because the order of the lines has to match.
 */
#include <algorithm>
#include <climits>
#include <numeric>

#include "reference.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// In the first three a window can reach past opposite edges at once.
const std::vector<Size> kSizes = {{1, 1}, {1, 5}, {6, 1}, {19, 7}};

using Levels = std::vector<int64_t>;

// Each channel becomes a function of its window, which is listed row by row.
Image Filtered(const Image& image, int size, const std::function<int64_t(Levels&)>& filter) {
    return MakeImage(image.width, image.height, [&](int x, int y) {
        return FromChannels([&](int channel) {
            Levels window;
            // An even window reaches one further down and right than up and left: size 4 takes 1
            // pixel before and 2 after. Beyond the edge ClampedAt repeats the nearest pixel.
            for (int row = y - (size - 1) / 2; row <= y + size / 2; ++row) {
                for (int column = x - (size - 1) / 2; column <= x + size / 2; ++column) {
                    window.push_back(Channel(ClampedAt(image, column, row), channel));
                }
            }
            return filter(window);
        });
    });
}

// A kernel is laid out like its record: divisor, bias, dim, coefficients.
using Kernel = std::vector<int>;

Image Convolved(const Image& image, const Kernel& kernel) {
    return Filtered(image, kernel[2], [&](Levels& window) {
        // The quotient rounds towards zero and the bias is added after it: level 5 with the kernel
        // {-2, 200, 1, 1} gives -2 + 200 = 198. The sum is kept in 64 bits, which the largest
        // coefficients need.
        return kernel[1] + std::inner_product(window.begin(), window.end(), kernel.begin() + 3, int64_t{0}) / kernel[0];
    });
}

// What an operation that goes down the picture, rather than through the storage, should leave.
Image EncodedFromTop(BitmapRecord& bitmap, const Image& colors, bool ditherGrey = false) {
    return Upright(bitmap, Encoded(bitmap, colors, ditherGrey));
}

TEST(Filters, KernelsOfAnySizeAndWeight) {
    // The last three have products beyond 32 bits, a bias of INT_MAX on top of the level, and a
    // divisor above any sum, which leaves only the bias, 9.
    const Kernel kernels[] = {
        {7, 3, 3, 1, 2, 0, -1, 4, 0, 3, -2, 1},
        {-2, 200, 1, 1},
        {3, 0, 2, 1, -1, 2, 1},
        {300, -20, 4, 9, 8, 7, 6, 5, 4, 3, 200, 1, 0, -1, -2, 30, 40, 50, -60},
        {INT_MAX, 0, 2, INT_MAX, INT_MAX, INT_MIN, 5},
        {INT_MIN, INT_MAX, 1, INT_MIN},
        {40000, 9, 1, 1},
    };
    ForEachPicture(kSizes, [&](Bitmap& source) {
        for (const Kernel& kernel : kernels) {
            Bitmap bitmap = CopyOf(source);
            // The ints are read in place as a record, so their order must be that of its fields.
            ASSERT_EQ(MV_SpatialFilterBitmap(&bitmap, reinterpret_cast<const SpatialFilterRecord*>(kernel.data())),
                      StatusOk);
            // Kernels of size 3 run through the storage and the others down the picture, so in a
            // bottom-up picture their first rows lie on opposite sides of the pixel.
            const Image expected = kernel[2] == 3 ? Encoded(source, Convolved(ColorsOf(source), kernel))
                                                  : EncodedFromTop(source, Convolved(ImageOf(source), kernel));
            EXPECT_EQ(RawOf(bitmap), expected) << "divisor " << kernel[0];
        }
    });
}

TEST(Filters, ReadyMadeKernels) {
    using Call = std::function<int(BitmapRecord*)>;
    const auto sharpen = [](int strength) -> Call { return [=](auto* b) { return MV_SharpenBitmap(b, strength); }; };
    const auto emboss = [](int way, int depth) -> Call {
        return [=](auto* b) { return MV_EmbossBitmap(b, way, depth); };
    };
    const auto ready = [](int index) -> Call {
        return [=](auto* b) { return MV_SpatialFilterBitmap(b, MV_PREDEFINED_FILTER(index)); };
    };
    // Sharpening coefficients add up to the divisor, so flat areas stay as they are: 80 - 8 = 72
    // at strength 1. Embossing ones cancel out and leave the bias of 128.
    const std::pair<Call, Kernel> cases[] = {
        {sharpen(1000), {1, 0, 3, -1, -1, -1, -1, 9, -1, -1, -1, -1}},
        {sharpen(1), {72, 0, 3, -1, -1, -1, -1, 80, -1, -1, -1, -1}},
        {sharpen(-1000), {9, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {sharpen(-500), {44, 0, 3, 1, 1, 1, 1, 36, 1, 1, 1, 1}},
        {emboss(CompassNorthEast, 0), {17, 128, 3, 0, 0, 1, 0, 0, 0, -1, 0, 0}},
        {emboss(CompassEast, 484), {2, 128, 3, 0, 0, 0, -1, 0, 1, 0, 0, 0}},
        {emboss(CompassNorthWest, 1000), {1, 128, 3, 17, 0, 0, 0, 0, 0, 0, 0, -17}},
        {ready(FilterEmboss), {1, 128, 3, 0, 1, 0, 0, 0, 0, 0, -1, 0}},
        {ready(FilterGradient), {1, 0, 3, 1, 1, 1, 1, -2, 1, -1, -1, -1}},
        {ready(FilterSobelVertical), {1, 0, 3, 1, 0, -1, 2, 0, -2, 1, 0, -1}},
        {ready(FilterLineOtherDiagonal), {1, 0, 3, 2, -1, -1, -1, 2, -1, -1, -1, 2}},
    };
    for (const auto& [call, kernel] : cases) {
        Bitmap bitmap = MakePicture(40, 9);
        const Image expected = Convolved(ColorsOf(bitmap), kernel);
        EXPECT_EQ(call(&bitmap), StatusOk);
        EXPECT_EQ(ColorsOf(bitmap), expected) << testing::PrintToString(kernel);
    }
}

TEST(Filters, NoReadyMadeKernelAnswersToAFlatPicture) {
    for (int index = 0; index <= FilterLineOtherDiagonal; ++index) {
        for (const COLORREF color : {RGB(1, 100, 255), RGB(7, 7, 7)}) {
            Bitmap bitmap = FromImage({1, 1, {color}});
            EXPECT_EQ(MV_SpatialFilterBitmap(&bitmap, MV_PREDEFINED_FILTER(index)), StatusOk);
            // One pixel fills the whole window with its colour and the coefficients add up to 0,
            // so only the bias is left: 128 before FilterGradient, 0 from there on.
            EXPECT_EQ(ImageOf(bitmap).At(0, 0), index < FilterGradient ? RGB(128, 128, 128) : 0) << index;
        }
    }
}

// A loader keeps a file's short palette: 16 greys at 8 bits are a ramp whose indices are not levels.
TEST(Filters, AShortGreyRampIsDitheredTo) {
    // The entries beyond the ramp are red, so a result that uses one of them stands out. Index 5
    // means level 17 * 5 = 85.
    std::vector<RGBQUAD> palette(256, RGBQUAD{0, 0, 255, 0});
    for (int i = 0; i < 16; ++i) palette[i] = {BYTE(17 * i), BYTE(17 * i), BYTE(17 * i), 0};
    Bitmap source;
    ASSERT_EQ(MV_CreateBitmap(&source, AllocTypeDefault, 6, 3, 8, 0, palette.data(), ViewBottomUp), StatusOk);
    for (int row = 0; row < 3; ++row) {
        const uint8_t indices[8] = {0, 5, 15, 3, 9, uint8_t(row), 0, 0};
        MV_PutBitmapRow(&source, indices, row, sizeof indices);
    }
    source.ColourCount = 16;
    const Kernel kernels[] = {{1, 128, 3, 0, 1, 0, 0, 0, 0, 0, -1, 0}, {1, 0, 3, -1, -1, -1, -1, 9, -1, -1, -1, -1}};
    for (const Kernel& kernel : kernels) {
        Bitmap bitmap = CopyOf(source);
        bitmap.ColourCount = 16;
        ASSERT_EQ(MV_SpatialFilterBitmap(&bitmap, reinterpret_cast<const SpatialFilterRecord*>(kernel.data())),
                  StatusOk);
        EXPECT_EQ(RawOf(bitmap), Encoded(source, Convolved(ColorsOf(source), kernel))) << "bias " << kernel[1];
    }
}

int64_t Mean(Levels& window) {
    return std::accumulate(window.begin(), window.end(), int64_t{0}) / std::ssize(window);
}

int64_t Median(Levels& window) {
    // For an even count this is the lower of the two middle values: of 4, the second smallest.
    const auto middle = window.begin() + (window.size() - 1) / 2;
    std::nth_element(window.begin(), middle, window.end());
    return *middle;
}

void ExpectMeanAndMedian(BitmapRecord& source, int size) {
    for (const auto& [call, filter] : {std::pair(&MV_AverageFilterBitmap, &Mean), {&MV_MedianFilterBitmap, &Median}}) {
        Bitmap bitmap = CopyOf(source);
        ASSERT_EQ(call(&bitmap, size), StatusOk);
        EXPECT_EQ(RawOf(bitmap), Encoded(source, Filtered(ColorsOf(source), size, filter)))
            << (filter == Mean ? "mean of " : "median of ") << size;
    }
}

TEST(Filters, MeansAndMedians) {
    ForEachPicture(kSizes, [](Bitmap& source) {
        for (const int size : {1, 2, 3, 5}) ExpectMeanAndMedian(source, size);
    });
}

TEST(Filters, LargeWindows) {
    for (const int bits : {int{BitsGrey}, 24}) {
        Bitmap source = MakePicture(21, 20, {bits});
        for (const int size : {16, 17, 24}) ExpectMeanAndMedian(source, size);
        // The window of 18 covers this whole picture from any pixel, along with many repeats of
        // its edges.
        Bitmap narrow = MakePicture(2, 3, {bits});
        ExpectMeanAndMedian(narrow, 18);
    }
}

// Such a window is all but filled by the corner pixels, a quarter each.
TEST(Filters, TheLargestWindowDoesNotOverflow) {
    const Image image = {3,
                         2,
                         {RGB(255, 10, 9), RGB(255, 0, 0), RGB(255, 21, 9),  //
                          RGB(255, 30, 9), RGB(255, 0, 0), RGB(255, 41, 200)}};
    Bitmap averaged = FromImage(image);
    EXPECT_EQ(MV_AverageFilterBitmap(&averaged, INT_MAX), StatusOk);
    // Green is (10 + 21 + 30 + 41) / 4 = 25 and blue (9 + 9 + 9 + 200) / 4 = 56, both rounded
    // down.
    EXPECT_EQ(ImageOf(averaged).pixels, std::vector<COLORREF>(6, RGB(255, 25, 56)));
    Bitmap median = FromImage(image);
    EXPECT_EQ(MV_MedianFilterBitmap(&median, INT_MAX), StatusOk);
    // Three of the four corners have blue at 9, so 9 is the median. Green is masked out, as its
    // middle falls between the corners with 21 and 30.
    for (const COLORREF color : ImageOf(median).pixels) EXPECT_EQ(color & 0xFF00FF, RGB(255, 0, 9));
}

TEST(Filters, MediansAgreeWithPillow) {
    for (const int size : {3, 7}) {
        Bitmap bitmap = MakePicture(700, 12);  // a line of more than one piece
        // Written before the bitmap is filtered in place, so that Pillow starts from the same
        // pixels.
        WriteFileBytes("in.ppm", ToPpm(ImageOf(bitmap)));
        MustRun("python3 -c \"from PIL import Image, ImageFilter as F; Image.open('in.ppm').filter(F.MedianFilter(" +
                std::to_string(size) + ")).save('out.ppm')\"");
        EXPECT_EQ(MV_MedianFilterBitmap(&bitmap, size), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), ParsePnm(ReadFileBytes("out.ppm"))) << size;
    }
}

TEST(Filters, MosaicTilesStartAtTheTopLeft) {
    ForEachPicture(kSizes, [](Bitmap& source) {
        const Image image = ImageOf(source);
        for (const int size : {1, 3, INT_MAX}) {
            const auto tileMean = [&](int x, int y, int channel) {
                Levels tile;
                for (int i = 0; i < std::ssize(image.pixels); ++i) {
                    // Tiles are cut off at the right and bottom and average only the pixels they
                    // have: at 19 wide and size 3 the last is 1 wide. With INT_MAX all the
                    // quotients are 0, which makes the whole picture one tile.
                    const bool inTile = i % image.width / size == x / size && i / image.width / size == y / size;
                    if (inTile) tile.push_back(Channel(image.pixels[i], channel));
                }
                return Mean(tile);
            };
            const Image expected = MakeImage(image.width, image.height, [&](int x, int y) {
                return FromChannels([&](int channel) { return tileMean(x, y, channel); });
            });
            Bitmap bitmap = CopyOf(source);
            ASSERT_EQ(MV_MosaicBitmap(&bitmap, size), StatusOk);
            EXPECT_EQ(RawOf(bitmap), EncodedFromTop(source, expected)) << size;
        }
    });
}

unsigned NextNoise(unsigned& seed) {
    // The value before the remainder is at most 1366 * 714024 + 150889 = 975,507,673, so 32 bits
    // hold it. The new seed is also the number drawn.
    return seed = (1366 * seed + 150889) % 714025;
}

// Other tests may have drawn from the generator, so its state is worked out from a sample.
unsigned FindNoiseState() {
    Bitmap sample = FromImage({8, 1, std::vector<COLORREF>(8, RGB(127, 127, 127))});
    // An amplitude of 127 round a level of 127 spans 0 to 254 without clamping, so each pixel
    // shows its draw % 255.
    MV_AddBitmapNoise(&sample, 498, ChannelAll);  // 127 either way
    const Image drawn = ImageOf(sample);
    for (unsigned start = 0; start < 714025; ++start) {
        unsigned seed = start;
        size_t matched = 0;
        while (matched < 8 && NextNoise(seed) % 255 == (drawn.pixels[matched] & 255)) ++matched;
        // The seed has moved on by 8 draws, to just where the next call will begin.
        if (matched == 8) return seed;
    }
    ADD_FAILURE() << "the noise is not the generator's";
    return 0;
}

TEST(Filters, NoiseRunsOnFromCallToCall) {
    unsigned seed = FindNoiseState();
    ForEachPicture({{9, 4}}, [&](Bitmap& bitmap) {
        // The amplitude is range * 255 / 1000, rounded: 25.5 becomes 26 and 0.51 becomes 1.
        for (const auto [range, amplitude, channel] :
             {std::array{0, 0, 0}, {1000, 255, 0}, {100, 26, 1}, {300, 77, 2}, {2, 1, 3}}) {
            Image expected = ColorsOf(bitmap);
            for (COLORREF& color : expected.pixels) {
                // One draw serves all the channels of a pixel, and it is made even at amplitude 0,
                // where the offset can only be 0, so the seed still moves on.
                const int offset = static_cast<int>(NextNoise(seed) % (2 * amplitude + 1)) - amplitude;
                for (int c = 0; c < 3; ++c) {
                    const int level = std::clamp(Channel(color, c) + offset, 0, 255);
                    if (channel == ChannelAll || channel == c + 1) color = (color & ~(255 << 8 * c)) | level << 8 * c;
                }
            }
            ASSERT_EQ(MV_AddBitmapNoise(&bitmap, range, channel), StatusOk);
            EXPECT_EQ(RawOf(bitmap), Encoded(bitmap, expected)) << range;
        }
    });
}

TEST(Filters, UnderlayAddsAGreyTexture) {
    const Layout textures[] = {{4, OrderRgb, ViewTopDown}, {16, OrderRgb, ViewBottomUp}};
    ForEachPicture({{1, 1}, {25, 11}}, [&](Bitmap& source) {
        for (const Layout layout : textures) {
            for (const unsigned mode : {UnderlayTile, UnderlayStretch}) {
                Bitmap underlay = MakePicture(10, 4, layout, 2);
                Bitmap sized = CopyOf(underlay);
                // A stretched texture has the size of the picture, so the remainders below change
                // nothing for it; a tiled one starts again every 10 columns and 4 lines.
                if (mode == UnderlayStretch) MV_SizeBitmap(&sized, source.Width, source.Height);
                const Image texture = ImageOf(sized);
                const Image image = ImageOf(source);
                const Image expected = MakeImage(image.width, image.height, [&](int x, int y) {
                    // Grey 128 leaves the picture as it is, and 200 adds 72 to each channel.
                    const int shift = GreyOf(texture.At(x % texture.width, y % texture.height)) - 128;
                    return FromChannels([&](int channel) { return Channel(image.At(x, y), channel) + shift; });
                });
                Bitmap bitmap = CopyOf(source);
                ASSERT_EQ(MV_UnderlayBitmap(&bitmap, &underlay, mode), StatusOk);
                EXPECT_EQ(RawOf(bitmap), EncodedFromTop(source, expected, true)) << layout << ", mode " << mode;
            }
        }
    });
}

}  // namespace
}  // namespace mivo::test
