/*
 * Runs Painter without a real device: it sends bands of pixels to a callback, and the tests
 * collect them in a Device image or inspect them directly. A Painter is built from a bitmap
 * record, a PaintDepth, a Placement and, in some tests, rows held by the caller; Paint then
 * delivers the bands. The images are compared with what Painted and Reduced compute for the same
 * rectangles. Random rectangles come from fixed seeds, so a failing round can be repeated.
 */
#include "display/painter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "display/reference.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

// RGB leaves the high byte of a COLORREF zero, so this value differs from every colour that can be
// painted, black included.
constexpr COLORREF kUnpainted = 0xFF000000;

// Stands in for a device of any depth. Each band is copied into a bitmap of its own to be read.
struct Device {
    Image image;
    std::vector<RECT> bands;

    Device(int width, int height) : image(Blank(width, height, kUnpainted)) {}

    void operator()(const Band& band) {
        bands.push_back(band.target);
        const BITMAPINFOHEADER& header = band.info.header;
        // A band comes already scaled, with one row for each line of its target. The rows may be
        // wider than the target, which then begins at firstColumn, but never narrower.
        ASSERT_EQ(header.biHeight, HeightOf(band.target));
        Bitmap dib;
        ASSERT_EQ(MV_ConvertFromDIB(&dib, band.info.Get(), band.pixels), StatusOk);
        const RECT source = RectAt(band.firstColumn, 0, WidthOf(band.target), header.biHeight);
        ASSERT_LE(source.right, header.biWidth);
        image = Painted(std::move(image), dib, {.target = band.target, .source = source});
    }
};

// The placement refers to the optional rectangles by pointer, so rects has to outlive its use.
Placement PlacementOf(const Rects& rects) {
    return {rects.target, Pointer(rects.targetClip), Pointer(rects.source), Pointer(rects.sourceClip)};
}

PaintDepth TrueColor(const BitmapRecord& bitmap) {
    return ChoosePaintDepth(24, bitmap, 0);
}

// Half of them unscaled, and many reaching beyond the bitmap or into negative coordinates.
Rects RandomRects(std::mt19937& random) {
    // The upper bound is excluded. In rect(50) the left edge lies in -9 to 24 and the right edge
    // in 25 to 49, so no rectangle is empty. The braces of RECT evaluate their values from left to
    // right, which keeps the sequence the same for a given seed.
    const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low)); };
    const auto rect = [&](int size) {
        return RECT{between(-9, size / 2), between(-9, size / 2), between(size / 2, size), between(size / 2, size)};
    };
    Rects rects = {.target = rect(50), .source = rect(30)};
    if (random() % 2) {
        rects.target = RectAt(rects.target.left, rects.target.top, WidthOf(*rects.source), HeightOf(*rects.source));
    }
    if (random() % 2) rects.targetClip = rect(40);
    if (random() % 2) rects.sourceClip = rect(30);
    return rects;
}

TEST(Painter, MapsAnyRectanglesFromAnyStorage) {
    std::mt19937 random(1);
    for (Layout layout : AllLayouts()) {
        layout.memoryType = AllocTypeDisk;
        Bitmap picture = MakePicture(27, 21, layout);
        for (int round = 0; round < 25; ++round) {
            const Rects rects = RandomRects(random);
            Device device(44, 44);
            const Image expected = Painted(device.image, picture, rects);
            Painter(picture, TrueColor(picture), PlacementOf(rects)).Paint(device);
            ASSERT_EQ(device.image, expected) << layout << ": " << rects;
        }
    }
}

TEST(Painter, ReadsOnlyTheRowsThatTheCallerHolds) {
    std::mt19937 random(2);
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(27, 21, layout);
        const std::vector<uint8_t> all = StorageOf(picture);
        const std::vector<uint8_t> rows(all.data() + 5 * picture.BytesPerLine, all.data() + 14 * picture.BytesPerLine);
        BitmapRecord described = picture;
        // Without these flags the record no longer claims pixels of its own, so the painter has
        // only the 9 rows from row 5 on that are copied above.
        SetFlag(described, BmpFlagAllocated | BmpFlagMemory, false);
        for (int round = 0; round < 12; ++round) {
            Rects rects = RandomRects(random);
            Device device(44, 44);
            Painter(described, TrueColor(picture), PlacementOf(rects), {rows.data(), 5, 9}).Paint(device);
            rects.sourceClip = Clipped({0, 5, 27, 14}, Pointer(rects.sourceClip));
            ASSERT_EQ(device.image, Painted(Blank(44, 44, kUnpainted), picture, rects)) << layout << ": " << rects;
        }
    }
}

// The caller's rows are read as the record describes them, so a record that cannot describe them is refused.
TEST(Painter, RefusesHeldRowsThatTheRecordCannotDescribe) {
    Bitmap picture = MakePicture(27, 21, {8});
    const std::vector<uint8_t> rows = StorageOf(picture);
    // The picture needs 27 bytes a row, padded to 28. The first two cases have depths that no row
    // can be read at. In the others the row is too short: 24 bytes for 27 pixels of 8 bits, and 28
    // where 24 bits need 81.
    for (const auto& [bits, bytesPerLine] : {std::pair(2, 28), {0, 28}, {8, 24}, {24, 28}}) {
        BitmapRecord described = picture;
        described.BitsPerPixel = bits;
        described.BytesPerLine = bytesPerLine;
        const int status = Guard([&] {
            Painter(described, TrueColor(picture), {BoundsOf(picture)}, {rows.data(), 0, 21}).Paint([](const Band&) {
                FAIL() << "a band was sent";
            });
        });
        EXPECT_EQ(status, ErrNoBitmap) << bits << " bits in " << bytesPerLine;
    }
}

TEST(Painter, SendsACallersDibRowsWithoutCopying) {
    Bitmap picture = MakePicture(30, 4);
    const std::vector<uint8_t> rows = StorageOf(picture);
    // Created after the picture and the rows, so that it measures the painter alone. Nothing is
    // scaled or reduced here, so the band can point straight at the caller's rows.
    const PeakMemory peak;
    const uint8_t* sent = nullptr;
    Painter(picture, TrueColor(picture), {BoundsOf(picture)}, {rows.data(), 0, 4}).Paint([&](const Band& band) {
        sent = band.pixels;
    });
    EXPECT_EQ(sent, rows.data());
    EXPECT_EQ(peak.Bytes(), 0);
}

TEST(Painter, ReducesEveryFormatForShallowDevices) {
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(29, 11, layout);
        for (const int bits : {1, 4, 8}) {
            for (const unsigned mode : {0, 0 | DispOrderedDither, DispOrderedDither | DispClusteredScreen}) {
                Device device(29, 11);
                Painter(picture, {bits, PaintMethod::Reduce, mode}, {BoundsOf(picture)}).Paint(device);
                ASSERT_EQ(device.image, Reduced(ImageOf(picture), bits, mode))
                    << layout << " to " << bits << " in mode " << mode;
            }
        }
    }
}

// By palette index the device's palette gives the colours: the same pixels, and a table of 16-bit indices.
TEST(Painter, PaintsByIndexWithTheSamePixels) {
    struct Sent {
        RECT target;
        std::vector<uint8_t> pixels;
        bool indexed;
    };
    const auto paint = [](BitmapRecord& picture, PaintDepth depth, const Rects& rects) {
        std::vector<Sent> sent;
        Painter(picture, depth, PlacementOf(rects)).Paint([&](const Band& band) {
            const BITMAPINFOHEADER& header = band.info.header;
            const uint8_t* pixels = band.pixels;
            sent.push_back({band.target, {pixels, pixels + header.biSizeImage}, band.indexed});
            if (!band.indexed) return;
            uint16_t indices[256];
            // An indexed band keeps 256 indices of 16 bits where the colours would be, so the
            // table is copied out as bytes before it is read. Each entry must be its own number.
            std::memcpy(indices, band.info.colors.data(), sizeof indices);
            for (int i = 0; i < 256; ++i) ASSERT_EQ(indices[i], i);
        });
        return sent;
    };
    std::mt19937 random(4);
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(27, 21, layout);
        for (const int deviceBits : {4, 8, 24}) {
            const Rects rects = RandomRects(random);
            const PaintDepth colors = ChoosePaintDepth(deviceBits, picture, DispDitheredPaint);
            const PaintDepth indices = ChoosePaintDepth(deviceBits, picture, DispDitheredPaint | DispIndexedPaint);
            const std::vector<Sent> byColor = paint(picture, colors, rects);
            const std::vector<Sent> byIndex = paint(picture, indices, rects);
            ASSERT_EQ(byIndex.size(), byColor.size());
            for (size_t i = 0; i < byIndex.size(); ++i) {
                SCOPED_TRACE(testing::Message() << layout << " on " << deviceBits << " bits, band " << i);
                EXPECT_FALSE(byColor[i].indexed);
                // Asking for indices is not enough: a 24-bit picture on a 24-bit device is still
                // sent by colour, while a 4-bit picture there, or any picture on an 8-bit device,
                // goes by index.
                EXPECT_EQ(byIndex[i].indexed, picture.BitsPerPixel <= 8 || deviceBits <= 8);
                EXPECT_EQ(byIndex[i].pixels, byColor[i].pixels);
            }
        }
    }
}

// At 8 bits the target takes 700 * 100 = 70000 bytes, more than one band of 65536, so two bands
// come. The reference stretches first and then reduces the whole image at once, so the errors must
// carry over from one band to the next.
TEST(Painter, DithersAfterStretchingAndDiffusesAcrossBands) {
    Bitmap picture = FromImage(Gradients(30, 20));
    const Rects rects = {{0, 0, 700, 100}};
    for (const unsigned mode : {0, 0 | DispOrderedDither}) {
        Device device(700, 100);
        const Image expected = Reduced(Painted(device.image, picture, rects), 8, mode);
        Painter(picture, {8, PaintMethod::Reduce, mode}, PlacementOf(rects)).Paint(device);
        EXPECT_EQ(device.bands.size(), 2);
        EXPECT_EQ(device.image, expected);
    }
}

TEST(Painter, PiecesFitTogetherWithoutSeams) {
    std::mt19937 random(3);
    for (int round = 0; round < 60; ++round) {
        Bitmap picture = MakePicture(27, 21, {round % 2 ? 1 : 4});
        // Every third round reduces to 8 bits, with ordered dithering because its pattern does not
        // depend on neighbouring pixels. Diffused errors would differ between a piece and the
        // whole.
        const PaintDepth depth = round % 3 ? TrueColor(picture) : PaintDepth{8, PaintMethod::Reduce, DispOrderedDither};
        const Rects rects = RandomRects(random);
        Painter painter(picture, depth, PlacementOf(rects));
        Device whole(44, 44);
        Device pieces(44, 44);
        painter.Paint(whole);
        // The 16 squares of 11 pixels tile the 44 by 44 device; number 6, for example, starts at
        // 22, 11. One painter serves all of these calls.
        for (int i = 0; i < 16; ++i) painter.Paint(RectAt(i % 4 * 11, i / 4 * 11, 11, 11), pieces);
        ASSERT_EQ(pieces.image, whole.image) << rects;
    }
}

// Errors diffused from the lowest line of the area reach all that lies above them, so only the lines above the device
// can be left out.
TEST(Painter, PaintsOnlyWhatTheDeviceShowsWithTheSamePixels) {
    Bitmap picture = MakePicture(27, 21, {4});
    const RECT shown = {0, 0, 44, 44};
    const struct {
        RECT target;
        PaintDepth depth;
        int64_t pixels;
    } kCases[] = {
        {{-300, -200, 375, 325}, TrueColor(picture), 44 * 44},
        {{-300, -200, 375, 325}, {1, PaintMethod::Reduce, DispOrderedDither}, 44 * 44},
        {{-300, -200, 375, 325}, {4, PaintMethod::Reduce, 0}, 675 * 325},
        {{10, -(1 << 29), 11, 1 << 29}, TrueColor(picture), 44},
        {{-20000, 10, 20000, 11}, {8, PaintMethod::Reduce, DispOrderedDither}, 44},
        {{-20000, 50, 20000, 51}, TrueColor(picture), 0},
    };
    for (const auto& [target, depth, pixels] : kCases) {
        Device device(44, 44);
        int64_t sent = 0;
        Painter(picture, depth, {.target = target, .shown = shown}).Paint([&](const Band& band) {
            sent += WidthOf(band.target) * HeightOf(band.target);
            device(band);
        });
        EXPECT_EQ(sent, pixels) << Rects{target};
        if (WidthOf(target) * HeightOf(target) > 1000000) continue;
        Device whole(44, 44);
        Painter(picture, depth, {target}).Paint(whole);
        EXPECT_EQ(device.image, whole.image) << Rects{target};
    }
}

TEST(Painter, HoldsOneBandAndAFewRows) {
    Bitmap picture;
    ASSERT_EQ(MV_CreateBitmap(&picture, AllocTypeDefault, 1000, 1000, 32, OrderRgb, nullptr, ViewTopDown), StatusOk);
    // At 22000 pixels even 3 bytes each make 66000 bytes a row, so a band then holds a single row,
    // however large.
    for (const int width : {1000, 1500, 22000}) {  // a row of the last is more than a band
        const PeakMemory peak;
        LONG bottom = 1000;
        Painter(picture, TrueColor(picture), {{0, width == 22000 ? 990 : 0, width, 1000}}).Paint([&](const Band& band) {
            // Bands arrive from the bottom up, and each must end exactly where the one before it
            // began.
            EXPECT_EQ(band.target.bottom, std::exchange(bottom, band.target.top));
            EXPECT_TRUE(band.info.header.biSizeImage <= 65536 || band.info.header.biHeight == 1);
        });
        EXPECT_LT(bottom, 1000);
        EXPECT_LE(peak.Bytes(), 65536 + 2 * 4 * width);
    }
}

TEST(Painter, ScalesExactlyAtTheLimitsOfItsCoordinates) {
    constexpr RECT kEverything = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    Bitmap picture = MakePicture(6, 6, {.view = ViewTopDown});
    const Image image = ImageOf(picture);
    const RECT window = {0, 0, 4, 4};

    Device zoomed(4, 4);  // the middle of the picture lies half a pixel above and to the left of the origin
    Painter(picture, TrueColor(picture), {kEverything, &window}).Paint(zoomed);
    EXPECT_EQ(zoomed.image, Blank(4, 4, image.At(3, 3)));

    Device shifted(4, 4);
    // The source is one column narrower than the target and starts one further right. Sampled at
    // its centre, column 3 falls just short of source column 4, by about 4 / 2^32, so the
    // slightest rounding up would pick the wrong pixel.
    const RECT nearlyEverything = {INT_MIN + 1, INT_MIN, INT_MAX, INT_MAX};
    Painter(picture, TrueColor(picture), {kEverything, &window, &nearlyEverything}).Paint(shifted);
    EXPECT_EQ(shifted.image.At(3, 2), image.At(3, 2));

    // Without a clip the area is nearly 2^32 pixels each way, and the constructor alone must
    // refuse it.
    EXPECT_EQ(Guard([&] { Painter(picture, TrueColor(picture), {kEverything}); }), ErrNoMemory);
}

}  // namespace
}  // namespace mivo::test
