/*
 * Checks turns, mirrors, shears and size changes against slow references that handle one pixel at
 * a time. A test applies the MV_ call to a bitmap and compares the result with an image that the
 * helpers at the top compute from the pixels before the call. Where stored numbers are compared
 * and not colours, a wrong palette index shows even if two entries look alike. Netpbm's pamflip is
 * a second judge of the exact turns and mirrors.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "reference.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

constexpr COLORREF kFill = RGB(250, 200, 150);

// The larger picture spans more than one tile.
const std::vector<Size> kSizes = {{1, 1}, {1, 6}, {9, 1}, {7, 7}, {67, 10}};

Image Mirrored(const Image& image) {
    return MakeImage(image.width, image.height, [&](int x, int y) { return image.At(image.width - 1 - x, y); });
}

// The left column, read from the bottom up, becomes the top row: (0, 0) comes from (0, height -
// 1).
Image Clockwise(const Image& image) {
    return MakeImage(image.height, image.width, [&](int x, int y) { return image.At(y, image.height - 1 - x); });
}

Image CounterClockwise(const Image& image) {
    return Flipped(Mirrored(Clockwise(image)));
}

// Finds the number that this bitmap stores for kFill, be it a palette index or packed channels, by
// filling a copy; the source stays as it is for the comparison.
COLORREF RawFill(BitmapRecord& bitmap) {
    Bitmap filled = CopyOf(bitmap);
    MV_FillBitmap(&filled, kFill);
    return RawOf(filled).At(0, 0);
}

// Takes hundredths of a degree and gives the sine with 16384 for 1.0, so 3000 gives 8192.
int SineQ14(int angle) {
    return static_cast<int>(std::lround(16384 * std::sin(angle * std::numbers::pi / 18000)));
}

// A coordinate in whole pixels plus 16384ths. Division and remainder both round toward zero, so
// the sum stays exact but the fraction may be negative: Add(-20000) on a whole of 3 leaves 2 and
// -3616, where rounding down would give 1.
struct Position {
    void Add(int step) {
        fraction += step;
        whole += fraction / 16384;
        fraction %= 16384;
    }

    int whole;
    int fraction = 0;
};

// Walks from pixel to pixel and from row to row, counter-clockwise with row 0 at the top.
Image Rotated(const Image& image, int angle, Size canvas, COLORREF fill) {
    const int s = SineQ14(angle);
    const int c = SineQ14(angle + 9000);
    Position rowX{image.width / 2};
    Position rowY{image.height / 2};
    // Each canvas pixel looks up its source pixel, so the turned picture has no holes. The walk
    // starts half a canvas back from the centre of the image.
    rowX.Add(s * (canvas.height / 2) - c * (canvas.width / 2));
    rowY.Add(-s * (canvas.width / 2) - c * (canvas.height / 2));
    Image turned{canvas.width, canvas.height};
    for (int row = 0; row < canvas.height; ++row, rowX.Add(-s), rowY.Add(c)) {
        Position x = rowX;
        Position y = rowY;
        for (int column = 0; column < canvas.width; ++column, x.Add(c), y.Add(s)) {
            const bool inside = x.whole >= 0 && x.whole < image.width && y.whole >= 0 && y.whole < image.height;
            turned.pixels.push_back(inside ? image.At(x.whole, y.whole) : fill);
        }
    }
    return turned;
}

// Only the row shear to the right is worked out; columns are sheared as the rows of a turned
// image, and negative angles in a mirrored one. The vertical case must come first, since the
// mirrored case passes true for horizontal.
Image Sheared(const Image& image, int angle, bool horizontal, COLORREF fill) {
    if (!horizontal) return CounterClockwise(Sheared(Clockwise(image), angle, true, fill));
    if (angle < 0) return Mirrored(Sheared(Mirrored(image), -angle, true, fill));
    const int s = SineQ14(angle);
    const int c = SineQ14(9000 - angle);
    Image sheared = MakeImage(image.width + s * image.height / c, image.height, [&](int, int) { return fill; });
    // The bottom row stays and the rows above move right. The remainder of s / c adds up in sum
    // until it passes c: at 1000, s is 2845 and c is 16135, so five rows give 14225, the sixth
    // makes 17070, and the seventh row is the first with an offset of 1.
    for (int y = image.height - 1, offset = 0, sum = 0; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) sheared.At(offset + x, y) = image.At(x, y);
        offset += s / c;
        if ((sum += s % c) > c) sum -= c, ++offset;
    }
    return sheared;
}

std::vector<int> ResampledLine(const std::vector<int>& line, int size) {
    const int count = static_cast<int>(line.size());
    std::vector<int> out;
    // Shrinking averages runs of neighbours, and as size is below count no run is empty. From 13
    // to 5 the runs start at 0, 2, 5, 7 and 10.
    for (int i = 0; i < size && size < count; ++i) {
        const int first = i * count / size;
        const int end = (i + 1) * count / size;
        int sum = 0;
        for (int k = first; k < end; ++k) sum += line[k];
        out.push_back(sum / (end - first));
    }
    // Growing, or keeping the size, first repeats the first value for half a run, which shifts the
    // ramps. The ramps alone add up to size values, so resize cuts the surplus off the end.
    if (size >= count) out.assign(size / count / 2, line[0]);
    for (int i = 0; i < count && size >= count; ++i) {
        const int run = (i + 1) * size / count - i * size / count;
        const double rise = line[std::min(i + 1, count - 1)] - line[i];
        // Rounds down on falling ramps too: half of -101 becomes -51, not -50.
        for (int j = 0; j < run; ++j) out.push_back(line[i] + static_cast<int>(std::floor(j * rise / run)));
    }
    out.resize(size);
    return out;
}

// Resamples the rows and makes them the columns, so that twice does both directions.
Image ResampledAcross(const Image& image, int size) {
    Image across = MakeImage(image.height, size, [](int, int) { return 0; });
    for (int y = 0; y < image.height; ++y) {
        for (int channel = 0; channel < 3; ++channel) {
            std::vector<int> line;
            for (int x = 0; x < image.width; ++x) line.push_back(Channel(image.At(x, y), channel));
            line = ResampledLine(line, size);
            for (int x = 0; x < size; ++x) across.At(y, x) |= line[x] << 8 * channel;
        }
    }
    return across;
}

// -450 is a full turn and a quarter counter-clockwise, so it must match -ccw.
TEST(Geometry, ExactTurnsAndMirrorsAgreeWithNetpbm) {
    const struct {
        const char* option;
        int (*apply)(BitmapRecord*);
    } cases[] = {
        {"-cw", [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, 90, 1); }},
        {"-ccw", [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, -450, 1); }},
        {"-r180", [](BitmapRecord* bitmap) { return MV_RotateBitmap(bitmap, 180, 0); }},
        {"-tb", [](BitmapRecord* bitmap) { return MV_FlipBitmap(bitmap); }},
        {"-lr", [](BitmapRecord* bitmap) { return MV_ReverseBitmap(bitmap); }},
    };
    for (const auto& [option, apply] : cases) {
        Bitmap bitmap = MakePicture(70, 131);
        WriteFileBytes("in.ppm", ToPpm(ImageOf(bitmap)));
        MustRun(std::string("pamflip ") + option + " in.ppm > out.ppm");
        EXPECT_EQ(apply(&bitmap), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), ParsePnm(ReadFileBytes("out.ppm"))) << option;
    }
}

// The steps build on one another: each changes the same bitmap, and expected takes the same change
// along. Comparing raw numbers also shows that spare bits travel with their pixels.
TEST(Geometry, ExactTurnsAndMirrorsMoveWholePixels) {
    ForEachPicture(kSizes, [](Bitmap& bitmap) {
        Image expected = Upright(bitmap, RawOf(bitmap));
        const auto expect = [&](int status, Image (*change)(const Image&)) {
            EXPECT_EQ(status, StatusOk);
            EXPECT_EQ(Upright(bitmap, RawOf(bitmap)), expected = change(expected));
        };
        const int resize = bitmap.Width != bitmap.Height;
        expect(MV_RotateBitmap(&bitmap, 90, resize), Clockwise);
        expect(MV_FlipBitmap(&bitmap), Flipped);
        expect(MV_RotateBitmapFine(&bitmap, 27000, resize, 0), CounterClockwise);
        expect(MV_ReverseBitmap(&bitmap), Mirrored);
        expect(MV_RotateBitmap(&bitmap, -180, 1), [](const Image& image) { return Flipped(Mirrored(image)); });
        // The largest whole number of turns that fits an int, 2147483520 degrees, must change
        // nothing.
        expect(MV_RotateBitmap(&bitmap, INT_MAX / 360 * 360, 1), [](const Image& image) { return image; });
    });
}

TEST(Geometry, FreeTurnsFollowTheFixedPointWalk) {
    ForEachPicture({{1, 1}, {2, 9}, {67, 10}}, [](Bitmap& source) {
        for (const auto& [angle, resize] : {std::pair{3000, 1}, {-12345, 1}, {20001, 0}, {9000, 0}, {-1, 0}}) {
            // A square's quarter turn without resizing is expected to move whole pixels, as the
            // test above checks, so it is kept out of the walk.
            if (angle == 9000 && source.Width == source.Height) continue;
            Bitmap bitmap = CopyOf(source);
            ASSERT_EQ(MV_RotateBitmapFine(&bitmap, angle, resize, kFill), StatusOk);
            const Size canvas = resize ? Size{bitmap.Width, bitmap.Height} : Size{source.Width, source.Height};
            // A positive angle turns the picture clockwise. Rows stored bottom first are upside
            // down, which makes that counter-clockwise in storage, the way Rotated goes; rows
            // stored top first need the sign changed.
            const int stored = source.ViewPerspective == ViewBottomUp ? angle : -angle;
            EXPECT_EQ(RawOf(bitmap), Rotated(RawOf(source), stored, canvas, RawFill(source))) << angle;
        }
    });
}

// The height of 55 shows the rounded sine: SineQ14(1) is 3, and 300000 * 3 / 16384 is 54.9, where
// the exact sine would give 52.4.
TEST(Geometry, TheCanvasHoldsTheTurnedPicture) {
    const struct {
        Size before;
        int angle;
        Size after;
    } cases[] = {{{10, 10}, 4500, {13, 13}}, {{100, 50}, 3000, {110, 92}}, {{300000, 1}, 1, {299999, 55}}};
    for (const auto& [before, angle, after] : cases) {
        Bitmap bitmap;
        MV_CreateBitmap(&bitmap, AllocTypeDefault, before.width, before.height, 1, 0, nullptr, ViewBottomUp);
        EXPECT_EQ(MV_RotateBitmapFine(&bitmap, angle, 1, 0), StatusOk);
        EXPECT_EQ(std::pair(bitmap.Width, bitmap.Height), std::pair(after.width, after.height));
    }
}

TEST(Geometry, ShearsAreTurnedAndMirroredRowShears) {
    ForEachPicture({{1, 5}, {6, 1}, {67, 9}}, [](Bitmap& source) {
        const Image raw = Upright(source, RawOf(source));
        // At 4500 s equals c and no remainder builds up. At 2657 twice s is 14656, just above c at
        // 14654, so the offset grows after every second row.
        for (const auto& [angle, horizontal] : {std::pair{4500, 1}, {-2657, 1}, {1000, 0}, {-4500, 0}, {0, 0}}) {
            Bitmap bitmap = CopyOf(source);
            ASSERT_EQ(MV_ShearBitmap(&bitmap, angle, horizontal, kFill), StatusOk);
            EXPECT_EQ(Upright(bitmap, RawOf(bitmap)), Sheared(raw, angle, horizontal, RawFill(source))) << angle;
            if (angle == 0) {
                EXPECT_EQ(ImageOf(bitmap), ImageOf(source));
            }
        }
    });
}

// At 45 degrees a line grows by the two rows across it: 8190 + 2 pixels of 4 bytes are exactly
// 32768 bytes, while 8191 gives 32772.
TEST(Geometry, AShearedLineMayTake32768Bytes) {
    for (const int horizontal : {0, 1}) {
        for (const auto& [length, status] : {std::pair<int, int>{8190, StatusOk}, {8191, ErrBadImageSize}}) {
            Bitmap bitmap = horizontal ? MakePicture(length, 2, {32}) : MakePicture(2, length, {32});
            EXPECT_EQ(MV_ShearBitmap(&bitmap, -4500, horizontal, 0), status);
        }
    }
}

TEST(Geometry, SizingTakesTheNearestPixels) {
    ForEachPicture({{1, 1}, {13, 9}}, [](Bitmap& source) {
        const Image raw = RawOf(source);
        for (const Size size : {Size{1, 1}, {5, 20}, {41, 4}, {13, 10}}) {
            const Image expected = MakeImage(size.width, size.height, [&](int x, int y) {
                return raw.At(x * raw.width / size.width, y * raw.height / size.height);
            });
            Bitmap bitmap = CopyOf(source);
            ASSERT_EQ(MV_SizeBitmap(&bitmap, size.width, size.height), StatusOk);
            EXPECT_EQ(RawOf(bitmap), expected);
            // With its ViewPerspective changed, the target must hold the same picture with its
            // rows stored in reverse order.
            bitmap.ViewPerspective = ViewBottomUp - source.ViewPerspective;
            ASSERT_EQ(MV_ResizeBitmap(&source, &bitmap), StatusOk);
            EXPECT_EQ(RawOf(bitmap), Flipped(expected));
        }
    });
}

TEST(Geometry, ResamplingAveragesOrInterpolates) {
    ForEachPicture({{1, 1}, {13, 9}}, [](Bitmap& source) {
        for (const auto [width, height] : {Size{1, 1}, {5, 20}, {41, 4}, {13, 9}, {300, 2}}) {
            Bitmap bitmap = CopyOf(source);
            ASSERT_EQ(MV_ResampleBitmap(&bitmap, width, height), StatusOk);
            // The width comes first and the height second, with levels rounded to whole numbers in
            // between.
            const Image expected = ResampledAcross(ResampledAcross(ColorsOf(source), width), height);
            EXPECT_EQ(RawOf(bitmap), Encoded(source, expected)) << width << " x " << height;
        }
    });
}

TEST(Geometry, ResamplingByWholeFactorsAveragesAsAnyOther) {
    // Columns by runs of 2 to 6, and of 7, 9 and 19, to odd widths and to one pixel; rows that shrink by whole factors
    // or not (runs of one row among them), keep their number or grow.
    const struct {
        Size source;
        Size target;
    } cases[] = {
        {{2, 2}, {1, 1}},  {{26, 18}, {13, 9}}, {{12, 7}, {6, 3}},  {{27, 7}, {9, 7}},  {{52, 9}, {13, 3}},
        {{5, 32}, {1, 4}}, {{48, 5}, {8, 1}},   {{45, 10}, {5, 2}}, {{98, 4}, {14, 9}}, {{9, 2}, {3, 5}},
        {{1, 12}, {1, 4}}, {{38, 3}, {2, 1}},   {{14, 5}, {7, 3}},  {{12, 8}, {4, 2}},
    };
    for (const auto& [source, target] : cases) {
        ForEachPicture({source}, [&](Bitmap& bitmap) {
            const Image expected = ResampledAcross(ResampledAcross(ColorsOf(bitmap), target.width), target.height);
            Bitmap resampled = CopyOf(bitmap);
            ASSERT_EQ(MV_ResampleBitmap(&resampled, target.width, target.height), StatusOk);
            EXPECT_EQ(RawOf(resampled), Encoded(bitmap, expected)) << target.width << " x " << target.height;
        });
    }
}

// For red the line is 10, 21: one leading 10, then 10 and 10 + 5, then 21 twice, of which the last
// is cut off.
TEST(Geometry, DoublingTwoPixelsCentresThem) {
    Bitmap bitmap = FromImage({2, 1, {RGB(10, 201, 0), RGB(21, 100, 0)}});
    ASSERT_EQ(MV_ResampleBitmap(&bitmap, 4, 1), StatusOk);
    EXPECT_EQ(ImageOf(bitmap), (Image{4, 1, {RGB(10, 201, 0), RGB(10, 201, 0), RGB(15, 150, 0), RGB(21, 100, 0)}}));
}

}  // namespace
}  // namespace mivo::test
