/*
 * Paints bitmaps through the library's MV_Paint calls onto a Canvas and compares the pixels read
 * back with an image worked out by the reference helpers. Paint and PaintWithEffect unpack a Rects
 * value into the library's arguments, and Expected builds the matching answer from the same value.
 * Modes, replaced imports, progress logs and memory ceilings act while their objects are in scope,
 * so each is declared before the paint that it should affect. Replaced imports claim a shallow
 * device or count the pixels sent.
 */
#include <gtest/gtest.h>

#include <functional>

#include "display/reference.h"
#include "support/desktop_win.h"
#include "support/hooks_win.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

constexpr int kSize = 48;
constexpr unsigned kDefaultMode = DispIndexedPaint | DispDitheredPaint;

// In order: the whole 27 by 21 picture unscaled; a 20 by 15 part, also unscaled, with both clips
// and a target that starts left of the canvas; the picture stretched to 52 by 47 with both clips;
// the picture shrunk to 13 by 8.
const Rects kPlacements[] = {
    {{3, 4, 30, 25}},
    {{-2, 4, 18, 19}, {{3, 6, 40, 17}}, {{5, 2, 25, 17}}, {{0, 0, 23, 15}}},
    {{-5, -3, 47, 44}, {{2, 1, 41, 40}}, {}, {{3, 2, 22, 17}}},
    {{7, 9, 20, 17}},
};

Image Expected(BitmapRecord& bitmap, const Rects& rects) {
    return Painted(Blank(kSize, kSize, Canvas::kBackground), bitmap, rects);
}

int Paint(HDC dc, BitmapRecord& bitmap, const Rects& rects, DWORD rop = SRCCOPY) {
    return MV_PaintDC(dc, &bitmap, Pointer(rects.source), Pointer(rects.sourceClip), &rects.target,
                      Pointer(rects.targetClip), rop);
}

int PaintWithEffect(HDC dc, BitmapRecord& bitmap, const Rects& rects, DWORD rop, int effect) {
    return MV_PaintDCEffect(dc, &bitmap, Pointer(rects.source), Pointer(rects.sourceClip), &rects.target,
                            Pointer(rects.targetClip), rop, effect);
}

TEST(Paint, ShowsEveryLayoutUprightInItsColours) {
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(27, 21, layout);
        for (const unsigned mode : {kDefaultMode, 0u}) {
            const ScopedMode scoped(mode);
            for (const Rects& rects : kPlacements) {
                const Canvas canvas(kSize, kSize);
                // Indexed rows get their colours from the palette in the device context, so one is
                // selected for that mode alone. In mode 0 the rows have to bring their own
                // colours.
                std::optional<PaintPalette> palette;
                if (mode & DispIndexedPaint) palette.emplace(canvas, picture);
                ASSERT_EQ(Paint(canvas, picture, rects), StatusOk);
                ASSERT_EQ(canvas.Pixels(), Expected(picture, rects)) << layout << ", mode " << mode << ": " << rects;
            }
        }
        EXPECT_FALSE(picture.Flags & BmpFlagAccessed);
    }
}

// The depth is a template argument because the replacement must keep the signature of
// GetDeviceCaps, which has no room for it. Every other index gets the real answer.
template <int Bits>
int WINAPI ShallowDeviceCaps(HDC dc, int index) {
    return index == BITSPIXEL ? Bits : GetDeviceCaps(dc, index);
}

// Wine has no device of 1 or 4 bits, so the canvas claims the depth and shows the colours that GDI makes of the rows.
template <int Bits>
void ExpectReducedOnDevice(BitmapRecord& picture, unsigned mode) {
    const ScopedMode scoped(DispDitheredPaint | mode);
    const ReplacedImport caps("GetDeviceCaps", reinterpret_cast<void*>(ShallowDeviceCaps<Bits>));
    const Canvas canvas(picture.Width, picture.Height);
    const PaintPalette palette(canvas, picture);
    ASSERT_EQ(MV_PaintDevice(nullptr, canvas, &picture, nullptr, 0, 0), StatusOk);
    EXPECT_EQ(canvas.Pixels(), Reduced(ImageOf(picture), Bits, mode)) << Bits << " bits, mode " << mode;
}

TEST(Paint, ReducesForShallowDevices) {
    for (const Layout& layout : {Layout{8}, Layout{24, OrderRgb, ViewTopDown}, Layout{32}}) {
        Bitmap picture = MakePicture(27, 21, layout);
        for (const unsigned mode : std::initializer_list<unsigned>{
                 0, DispIndexedPaint, DispOrderedDither | DispClusteredScreen, DispIndexedPaint | DispOrderedDither}) {
            ExpectReducedOnDevice<1>(picture, mode);
            ExpectReducedOnDevice<4>(picture, mode);
        }
    }
}

// The selected palette belongs to a grey copy that has the same pixel values, so painting the
// coloured picture by index has to come out grey. No mode is set here, so the test relies on
// DispIndexedPaint being on beforehand.
TEST(Paint, IndexedRowsTakeTheColoursOfTheSelectedPalette) {
    Bitmap picture = MakePicture(27, 21, {8});
    Bitmap recoloured;
    RGBQUAD grey[256];
    MV_GetFixedPalette(grey, BitsGrey);
    MV_CopyBitmap(&recoloured, &picture);
    MV_PutBitmapColors(&recoloured, 0, 256, grey);

    const Canvas canvas(kSize, kSize);
    const PaintPalette palette(canvas, recoloured);
    Paint(canvas, picture, kPlacements[0]);
    EXPECT_EQ(canvas.Pixels(), Expected(recoloured, kPlacements[0]));
}

// Sends the 21 rows in three calls that start at rows 0, 7 and 14, each with the rectangles of the
// whole picture. The second placement makes 42 lines of them, 14 to a call, and a gap or overlap
// where two calls meet would show.
TEST(Paint, JoinsTheCallersRowsIntoThePicture) {
    for (const Layout& layout : AllLayouts()) {
        Bitmap picture = MakePicture(27, 21, layout);
        const std::vector<uint8_t> rows = StorageOf(picture);
        for (const Rects& rects : {kPlacements[1], Rects{{1, 2, 41, 44}}}) {
            const Canvas canvas(kSize, kSize);
            const PaintPalette palette(canvas, picture);
            for (int first = 0; first < 21; first += 7) {
                ASSERT_EQ(
                    MV_PaintDCBuffer(canvas, &picture, Pointer(rects.source), Pointer(rects.sourceClip), &rects.target,
                                     Pointer(rects.targetClip), SRCCOPY, &rows[first * picture.BytesPerLine], first, 7),
                    StatusOk);
            }
            ASSERT_EQ(canvas.Pixels(), Expected(picture, rects)) << layout << ": " << rects;
        }
    }
}

// The left edge is 10 - 7 = 3 and the top 20 - 15 = 5. Without BmpFlagSizedDisplayRect the picture
// keeps its 27 by 21 pixels and ends at 30, 26. With the flag it is stretched to the 40 by 30 of
// DisplayRect and ends at 43, 35.
TEST(Paint, PutsTheBitmapAtItsDisplayRectangle) {
    Bitmap picture = MakePicture(27, 21);
    picture.DisplayRect = {10, 20, 50, 50};
    picture.DisplayX = 7;
    picture.DisplayY = 15;
    const RECT band = {0, 8, kSize, 12};  // lines 3 to 6
    const Image expected = Expected(picture, {{3, 5, 30, 26}, band});

    const Canvas device(kSize, kSize);
    EXPECT_EQ(MV_PaintDevice(nullptr, device, &picture, &band, 0, 0), StatusOk);
    EXPECT_EQ(device.Pixels(), expected);

    const Canvas buffered(kSize, kSize);
    BitmapRecord topDown = picture;  // the rows of a band are bottom-up all the same
    topDown.ViewPerspective = ViewTopDown;
    const std::vector<uint8_t> rows = StorageOf(picture);
    EXPECT_EQ(MV_PaintBuffer(nullptr, buffered, &topDown, &rows[14 * picture.BytesPerLine], &band, 0, 0), StatusOk);
    EXPECT_EQ(buffered.Pixels(), expected);

    const Canvas sized(kSize, kSize);
    picture.Flags |= BmpFlagSizedDisplayRect;
    EXPECT_EQ(MV_PaintEffect(sized, &picture, nullptr, PaintEffectRingsIn), StatusOk);
    EXPECT_EQ(sized.Pixels(), Expected(picture, {{3, 5, 43, 35}}));
}

TEST(Paint, EveryEffectEndsOnThePlainPaint) {
    const ScopedMode scoped(kDefaultMode);
    Bitmap picture = MakePicture(27, 21, {4});
    for (const Rects& rects : {kPlacements[1], kPlacements[2]}) {
        Image inverted = Expected(picture, rects);  // which would show a pixel that is painted twice
        // SRCINVERT combines source and canvas by exclusive or, so a second paint would bring the
        // background back. Pixels equal to the background count as unpainted here, which holds
        // while the picture does not contain that colour.
        for (COLORREF& pixel : inverted.pixels) pixel ^= pixel == Canvas::kBackground ? 0 : Canvas::kBackground;
        for (int effect = PaintEffectPlain; effect <= PaintEffectWipeDownInterleaved; ++effect) {
            const Canvas canvas(kSize, kSize);
            const PaintPalette palette(canvas, picture);
            ASSERT_EQ(PaintWithEffect(canvas, picture, rects, SRCINVERT, effect), StatusOk);
            ASSERT_EQ(canvas.Pixels(), inverted) << "effect " << effect << ": " << rects;
        }
    }
}

// Global because CountedStretchDIBits has to match the import's signature and gets no context of
// its own. Each SentPixels resets it, so only one can count at a time.
int64_t pixelsSent = 0;

int WINAPI CountedStretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                                int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    pixelsSent += int64_t{width} * height;
    return StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits, info, usage, rop);
}

// Counts the device pixels that the library's paints cover while it lives.
class SentPixels {
public:
    SentPixels() { pixelsSent = 0; }
    int64_t Count() const { return pixelsSent; }

private:
    ReplacedImport counted_{"StretchDIBits", reinterpret_cast<void*>(CountedStretchDIBits)};
};

// Paints on a canvas of kSize with no target clip, and checks that only what the canvas shows was sent to it, and
// that it shows what a clip to the canvas does.
Image PaintedWhereShown(BitmapRecord& picture, const RECT& target, int effect) {
    // For the target {-700, 5, 35, 700} this gives 35 columns and 48 - 5 = 43 lines, so 1505
    // pixels. The outer maximum keeps a target wholly off the canvas from giving a negative size.
    const int64_t shownWidth = std::max(0L, std::min<LONG>(target.right, kSize) - std::max<LONG>(target.left, 0));
    const int64_t shownHeight = std::max(0L, std::min<LONG>(target.bottom, kSize) - std::max<LONG>(target.top, 0));
    const Canvas clipped(kSize, kSize);
    EXPECT_EQ(PaintWithEffect(clipped, picture, {target, {{0, 0, kSize, kSize}}}, SRCCOPY, effect), StatusOk);
    const Canvas canvas(kSize, kSize);
    // Created after the clipped paint above, whose pixels must not be added to the count.
    const SentPixels sent;
    EXPECT_EQ(effect == PaintEffectPlain ? Paint(canvas, picture, {target})
                                         : PaintWithEffect(canvas, picture, {target}, SRCCOPY, effect),
              StatusOk);
    EXPECT_EQ(sent.Count(), shownWidth * shownHeight) << "effect " << effect << " to " << Rects{target};
    EXPECT_EQ(canvas.Pixels(), clipped.Pixels()) << "effect " << effect << " to " << Rects{target};
    return canvas.Pixels();
}

const int kSomeEffects[] = {PaintEffectPlain,         PaintEffectWipeDown,           PaintEffectDissolve8,
                            PaintEffectRandomColumns, PaintEffectRowsOutInterleaved, PaintEffectRingsIn,
                            PaintEffectSpiralOut};

TEST(Paint, WithoutAClipPaintsOnlyWhatTheDeviceShows) {
    Bitmap picture = MakePicture(27, 21, {8});
    {
        const ScopedMode direct(0);
        for (const RECT& target : {RECT{-300, -200, -300 + 27 * 25, -200 + 21 * 25},
                                   RECT{40, 30, 40 + 27 * 25, 30 + 21}, RECT{-700, 5, 35, 700}}) {
            for (const int effect : kSomeEffects)
                EXPECT_EQ(PaintedWhereShown(picture, target, effect), Expected(picture, {target})) << effect;
        }
    }
    const ScopedMode scoped(DispDitheredPaint | DispOrderedDither);
    const ReplacedImport caps("GetDeviceCaps", reinterpret_cast<void*>(ShallowDeviceCaps<1>));
    for (const int effect : kSomeEffects) PaintedWhereShown(picture, {-250, -90, 400, 300}, effect);
}

TEST(Paint, HugeTargetsCostWhatTheDeviceShows) {
    const ScopedMode direct(0);
    Bitmap picture = MakePicture(40, 30);
    // One column of 2^30 lines, of which the canvas shows 48. The next target is the picture
    // enlarged 1000 times, with 48 * 48 = 2304 of its 1200000000 pixels shown.
    PaintedWhereShown(picture, {10, -(1 << 29), 11, 1 << 29}, PaintEffectPlain);
    for (const int effect : {PaintEffectPlain, PaintEffectWipeDown, PaintEffectDissolve8})
        PaintedWhereShown(picture, {-20000, -15000, 20000, 15000}, effect);
}

Image Corner(const Image& image, int size, bool right) {
    Image corner = Blank(size, size, 0);
    const int left = right ? image.width - size : 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) corner.At(x, y) = image.At(left + x, y);
    }
    return corner;
}

// Where a unit is not a pixel, what a small device shows is the corner of what a large one does: the top right one
// where the layout runs from the right.
TEST(Paint, KeepsThePixelsWhereUnitsAreNotPixels) {
    const ScopedMode direct(0);
    Bitmap picture = MakePicture(27, 21);
    const RECT target = {-31, -17, 97, 83};
    // The first mapping makes a unit 4/3 pixels wide and 5/7 high, the second 5/7 wide and 11/3
    // high from a moved origin. The others turn, shift by half pixels and mirror.
    const std::function<void(HDC)> kMappings[] = {
        [](HDC dc) {
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 3, 7, nullptr);
            SetViewportExtEx(dc, 4, 5, nullptr);
        },
        [](HDC dc) {
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 7, 3, nullptr);
            SetViewportExtEx(dc, 5, 11, nullptr);
            SetViewportOrgEx(dc, 3, 1, nullptr);
        },
        [](HDC dc) {
            SetGraphicsMode(dc, GM_ADVANCED);
            // SetWorldTransform works only in the advanced graphics mode set above. The matrix
            // sends the point (x, y) to (40 - y, 10 + x), a quarter turn.
            const XFORM turned = {0, 1, -1, 0, 40, 10};
            SetWorldTransform(dc, &turned);
        },
        [](HDC dc) {
            SetGraphicsMode(dc, GM_ADVANCED);
            const XFORM shifted = {1, 0, 0, 1, 2.5f, -3.5f};
            SetWorldTransform(dc, &shifted);
        },
        [](HDC dc) { SetLayout(dc, LAYOUT_RTL); },
    };
    for (const auto& mapping : kMappings) {
        for (const int effect : {PaintEffectPlain, PaintEffectDissolve4}) {
            const Canvas small(kSize, kSize);
            const Canvas large(8 * kSize, 8 * kSize);
            for (const Canvas* canvas : {&small, &large}) {
                mapping(*canvas);
                ASSERT_EQ(PaintWithEffect(*canvas, picture, {target}, SRCCOPY, effect), StatusOk);
            }
            const bool mirrored = GetLayout(small) & LAYOUT_RTL;
            EXPECT_EQ(small.Pixels(), Corner(large.Pixels(), kSize, mirrored)) << "mapping " << (&mapping - kMappings);
        }
    }
}

TEST(Paint, AStoppedEffectKeepsWhatItPainted) {
    const ScopedMode scoped(kDefaultMode);
    Bitmap picture = MakePicture(27, 21);
    const Canvas canvas(kSize, kSize);
    const ProgressLog log(5);
    EXPECT_EQ(PaintWithEffect(canvas, picture, kPlacements[0], SRCCOPY, PaintEffectWipeDown), ProgressLog::kStop);
    EXPECT_EQ(canvas.Pixels(), Expected(picture, {kPlacements[0].target, {{0, 0, kSize, 4 + 5}}}));
}

TEST(Paint, EmptyRectanglesAndBadArgumentsPaintNothing) {
    Bitmap picture = MakePicture(27, 21);
    const Canvas canvas(kSize, kSize);
    const RECT all = {0, 0, kSize, kSize};
    // In order: a target without width, one whose bottom lies above its top, a target clip to the
    // right of the target, an empty source, and a source that starts at column 30 of a picture 27
    // wide. Having nothing to paint is no error, so all return StatusOk.
    for (const Rects& rects : {Rects{{5, 5, 5, 9}},
                               {{0, 30, 27, 9}},
                               {all, {{50, 0, 60, 9}}},
                               {all, {}, {{4, 4, 4, 4}}},
                               {all, {}, {{30, 0, 40, 9}}}}) {
        EXPECT_EQ(Paint(canvas, picture, rects), StatusOk);
        EXPECT_EQ(PaintWithEffect(canvas, picture, rects, SRCCOPY, PaintEffectRandomRows), StatusOk);
    }
    Bitmap empty;
    EXPECT_EQ(Paint(nullptr, empty, {all}), ErrNoBitmap);
    EXPECT_EQ(Paint(nullptr, picture, {all}), ErrBadParameter);
    EXPECT_EQ(MV_PaintDC(canvas, &picture, nullptr, nullptr, nullptr, nullptr, SRCCOPY), ErrBadParameter);
    EXPECT_EQ(MV_PaintDevice(nullptr, canvas, nullptr, nullptr, 0, 0), ErrNoBitmap);
    EXPECT_EQ(MV_PaintBuffer(nullptr, canvas, &picture, nullptr, &all, 0, 0), ErrNoBitmap);
    // Row INT_MAX lies far beyond the 21 rows of the picture, so there is nothing to take from the
    // RECT that serves as the buffer. The sum of first row and count does not fit an int.
    EXPECT_EQ(MV_PaintDCBuffer(canvas, &picture, nullptr, nullptr, &all, nullptr, SRCCOPY, &all, INT_MAX, INT_MAX),
              StatusOk);
    EXPECT_EQ(MV_PaintEffect(canvas, &empty, nullptr, PaintEffectPlain), ErrBadParameter);
    for (const int effect : {-1, 29}) EXPECT_EQ(MV_PaintEffect(canvas, &picture, nullptr, effect), ErrBadParameter);
    {
        // Set after the picture and the canvas exist, so only the paint meets the limit. It needs
        // memory, as the picture is stretched to 48 by 48.
        const AllocationCeiling noMemory(0);
        EXPECT_EQ(Paint(canvas, picture, {all}), ErrNoMemory);
    }
    EXPECT_EQ(canvas.Pixels(), Blank(kSize, kSize, Canvas::kBackground));
    EXPECT_FALSE(picture.Flags & BmpFlagAccessed);
}

// A recording has no pixels to read, so it is played onto a canvas. Any reduction of the 32-bit
// colours while recording would show as a difference there.
TEST(Paint, AMetafileKeepsEveryColour) {
    Bitmap picture = MakePicture(27, 21, {32});
    HDC recorder = CreateMetaFileA(nullptr);
    EXPECT_EQ(Paint(recorder, picture, kPlacements[0]), StatusOk);
    HMETAFILE metafile = CloseMetaFile(recorder);
    const Canvas canvas(kSize, kSize);
    PlayMetaFile(canvas, metafile);
    DeleteMetaFile(metafile);
    EXPECT_EQ(canvas.Pixels(), Expected(picture, kPlacements[0]));
}

}  // namespace
}  // namespace mivo::test
