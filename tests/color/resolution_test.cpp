/*
 * Checks the changes of colour depth: to optimised, fixed and callers' palettes, to direct colour,
 * and through a user match table. MedianCut builds the expected palette by splitting Boxes of
 * five-bit pixels, and also a table that sends each colour of the picture to the entry of its box.
 * ExpectDithered then compares a result's palette and indices with Dithered, which takes that
 * table as its known answers. Sources are kept apart from results, or rebuilt, because the
 * expectation is computed from the source's pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "reference.h"

namespace mivo::test {
namespace {

// Puts the method into the dither field of the flags, so that a conversion does not depend on the
// bitmap's own DitherMethod.
constexpr unsigned kDiffuse = DitherFloydSteinberg << ColorResDitherShift;

// A box of the plain median cut: every pixel in it, at five bits a channel.
struct Box {
    std::vector<Color> pixels;
    Color mean{};
    Color variance{};

    // Means and variances are whole numbers cut towards zero, and the variance is taken from the
    // cut mean, so the mean has to be finished first. The box must hold at least one pixel, or the
    // division fails.
    explicit Box(std::vector<Color> members) : pixels(std::move(members)) {
        for (int c = 0; c < 3; ++c) {
            for (const Color& pixel : pixels) mean[c] += pixel[c];
            mean[c] /= int(pixels.size());
            for (const Color& pixel : pixels) variance[c] += (pixel[c] - mean[c]) * (pixel[c] - mean[c]);
            variance[c] /= int(pixels.size());
        }
    }
    int Total() const { return variance[0] + variance[1] + variance[2]; }
};

struct Cut {
    Colors palette;
    // Holds 1 + the palette index for each 15-bit colour in the picture, and 0 for colours that do
    // not occur.
    std::vector<unsigned> table = std::vector<unsigned>(MatchTableSize);
};

// firstIndex shifts the table's entries for a palette whose first optimised entry is not at index
// 0.
Cut MedianCut(BitmapRecord& bitmap, int colors, int firstIndex = 0) {
    std::vector<Color> pixels;
    for (const auto& row : RowsOf(bitmap)) {
        for (const auto [r, g, b] : row) pixels.push_back({r / 8, g / 8, b / 8});
    }
    std::vector boxes = {Box(pixels)};
    while (std::ssize(boxes) < colors) {
        Box* box = &boxes[0];
        // The box with the largest total variance is cut next; on a tie the earliest one stays.
        for (Box& other : boxes) box = other.Total() > box->Total() ? &other : box;
        // No spread is left to cut, so fewer boxes than asked for remain. A positive total also
        // guarantees that both parts below get a pixel.
        if (box->Total() == 0) break;
        const auto [r, g, b] = box->variance;
        // The channel that varies most is cut. Ties go to red before green, and to green before
        // blue.
        const int c = r >= std::max(g, b) ? 0 : g >= b ? 1 : 2;
        std::vector<Color> parts[2];
        // Pixels equal to the mean stay in the lower part.
        for (const Color& pixel : box->pixels) parts[pixel[c] > box->mean[c]].push_back(pixel);
        *box = Box(parts[0]);
        // Appending may move the vector's storage and leave box dangling, so the lower part has to
        // be stored first.
        boxes.emplace_back(parts[1]);
    }
    // Orders the boxes by mean red, then green, then blue, which fixes the order of the palette.
    std::ranges::sort(boxes, {}, &Box::mean);
    Cut cut;
    for (const Box& box : boxes) {
        cut.palette.push_back(Entry({Widened(box.mean[0]), Widened(box.mean[1]), Widened(box.mean[2])}));
        // The entry has just been appended, so the size is already 1 + its index. With firstIndex
        // 2, the first box writes 3, meaning index 2.
        for (const auto [r, g, b] : box.pixels) cut.table[r << 10 | g << 5 | b] = firstIndex + cut.palette.size();
    }
    // When the cutting stopped early, the rest of the palette is filled with zero entries, which
    // are black.
    cut.palette.resize(colors);
    return cut;
}

Colors Padded(Colors palette, int bits) {
    palette.resize(1 << bits);
    return palette;
}

// An empty palette is passed as a null pointer. The source is converted into a separate bitmap and
// stays usable for the comparison.
Bitmap Converted(BitmapRecord& source, int bits, unsigned flags, const Colors& palette = {}, int colors = 0) {
    Bitmap result;
    EXPECT_EQ(MV_ColorResBitmap(&source, &result, bits, flags, palette.empty() ? nullptr : palette.data(), colors,
                                nullptr, nullptr),
              StatusOk);
    return result;
}

void ExpectDithered(BitmapRecord& result, BitmapRecord& source, const Colors& palette,
                    std::vector<unsigned> table = {}) {
    const int bits = result.BitsPerPixel;
    EXPECT_EQ(Plain(PaletteOf(result)), Plain(Padded(palette, bits)));
    // The choice is made from the palette as given, without the padding, since padded black
    // entries must not be chosen.
    EXPECT_EQ(IndicesOf(result), Dithered(RowsOf(source), DitherFloydSteinberg, palette, bits, std::move(table)));
}

TEST(OptimizeBitmap, MatchesThePlainMedianCutForEveryLayout) {
    for (const Layout layout : AllLayouts()) {
        for (const auto& [colors, bits] : {std::pair{1, 1}, {2, 1}, {11, 4}, {40, 8}}) {
            // Passes over the top-down layouts, and those whose own palette has no more entries
            // than asked for: a 4-bit source has 16, which fit in 40 but not in 11.
            if (layout.view == ViewTopDown ||
                (layout.bits != BitsGrey && layout.bits < 8 && 1 << layout.bits <= colors))
                continue;
            SCOPED_TRACE(testing::Message() << layout << " to " << colors);
            Bitmap source = MakePicture(23, 9, layout);
            Bitmap result;
            ASSERT_EQ(MV_OptimizeBitmap(&source, &result, DitherFloydSteinberg, colors), StatusOk);
            ASSERT_EQ(result.BitsPerPixel, bits);
            // The source has not been touched, so the model sees the same pixels as the call did.
            const Cut cut = MedianCut(source, colors);
            ExpectDithered(result, source, cut.palette, cut.table);
        }
    }
}

TEST(OptimizeBitmap, StopsCuttingWhenEveryColourHasItsEntry) {
    // Three colours that five bits can hold exactly: 31 widens back to 255. Sorted by red, then
    // green, then blue, they come out as blue, green, red, and the other 253 entries are black.
    const Image image{3, 1, {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)}};
    Bitmap bitmap = FromImage(image);
    ASSERT_EQ(MV_OptimizeBitmap(&bitmap, &bitmap, DitherNearestColor, 256), StatusOk);
    EXPECT_EQ(Plain(PaletteOf(bitmap)), Plain(Padded({Entry({0, 0, 255}), Entry({0, 255, 0}), Entry({255, 0, 0})}, 8)));
    EXPECT_EQ(ImageOf(bitmap), image);
}

// Copies the new palette at the first line and then stops, so the millions of pixels need not all
// be dithered. The conversion returns the 0 given here.
int MV_CDECL TakePaletteAndStop(BitmapRecord* bitmap, unsigned char*, int, void* palette) {
    *static_cast<Colors*>(palette) = PaletteOf(*bitmap);
    return 0;
}

// Red varies most, but its squared deviations pass 32 bits: wrapped, they would leave the cut to green.
TEST(ColorRes, WeighsTensOfMillionsOfPixels) {
    Colors colors = Padded({Entry({0, 0, 0}), Entry({255, 0, 0}), Entry({0, 176, 0}), Entry({255, 176, 0})}, 4);
    Bitmap bitmap;
    ASSERT_EQ(MV_CreateBitmap(&bitmap, AllocTypeDefault, 8192, 4096, 4, 0, colors.data(), ViewTopDown), StatusOk);
    // Two pixels to a byte: even rows alternate entries 0 and 1, odd rows entries 2 and 3, so each
    // colour covers a quarter of the picture. At five bits, red is 0 or 31 and green 0 or 22. Half
    // of the 33554432 pixels deviate from mean red 15 by 15 and half by 16, a sum of 8069840896.
    // Modulo 2^32 that averages to 112, below green's 121, while the true average is 240.
    const Line lines[] = {Line(bitmap.BytesPerLine, 0x01), Line(bitmap.BytesPerLine, 0x23)};
    MV_AccessBitmap(&bitmap);
    for (int y = 0; y < bitmap.Height; ++y) MV_PutBitmapRow(&bitmap, lines[y % 2].data(), y, bitmap.BytesPerLine);
    ASSERT_EQ(MV_ColorResBitmap(&bitmap, nullptr, 1, 0, nullptr, 0, TakePaletteAndStop, &colors), 0);
    // The cut on red leaves mean green 11 in both halves, which widens to 88 + 2 = 90.
    EXPECT_EQ(Plain(colors), (std::vector<Color>{{0, 90, 0}, {255, 90, 0}}));
}

TEST(ColorRes, ToDirectColourKeepsThePicture) {
    for (const Layout layout : AllLayouts()) {
        for (const auto& [bits, order] : {std::pair{16, OrderRgb}, {24, OrderRgb}, {24, OrderBgr}, {32, OrderBgr}}) {
            Bitmap bitmap = MakePicture(11, 3, layout);
            // The same picture written directly at the target depth. Comparing with the source
            // itself would fail at 16 bits, where low bits are lost.
            Bitmap expected = FromImage(ImageOf(bitmap), {bits});
            ASSERT_EQ(MV_ColorResolution(&bitmap, bits, order == OrderRgb ? ColorResOrderRgb : ColorResOrderBgr,
                                         nullptr, nullptr),
                      StatusOk);
            EXPECT_EQ(bitmap.ColourOrder, order);
            EXPECT_EQ(ImageOf(bitmap), ImageOf(expected)) << layout << " to " << bits;
        }
    }
}

TEST(ColorRes, DithersToTheFixedOrTheCallersPalette) {
    for (const int from : {1, 8, 24}) {
        for (const int bits : {1, 4, 8}) {
            SCOPED_TRACE(testing::Message() << from << " to " << bits);
            Bitmap source = MakePicture(19, 6, {from});
            Bitmap fixed = Converted(source, bits, ColorResFixedPalette | kDiffuse);
            ExpectDithered(fixed, source, FixedColors(bits));

            Colors palette = RandomColors(12, 3);
            Bitmap own = Converted(source, bits, ColorResUserPalette | kDiffuse, palette, 12);
            // Twelve entries are passed each time, but a 1-bit result can use just the first two.
            // At 8 bits all twelve are in play and the rest is padding.
            palette.resize(std::min(12, 1 << bits));
            ExpectDithered(own, source, palette);
        }
    }
}

TEST(ColorRes, InPlaceTakesTheBitmapsOwnMethodAndPalette) {
    // A twin of the bitmap that keeps the original pixels, since the conversion below overwrites
    // its input.
    Bitmap source = MakePicture(19, 6, {8});
    Bitmap bitmap = MakePicture(19, 6, {8});
    Colors first = PaletteOf(source);
    first.resize(16);
    // The flags name no method and no palette is passed, so the method comes from the record and
    // the colours from the first 16 entries of its old palette.
    bitmap.DitherMethod = DitherFloydSteinberg;
    ASSERT_EQ(MV_ColorResolution(&bitmap, 4, ColorResUserPalette, nullptr, nullptr), StatusOk);
    ExpectDithered(bitmap, source, first);
}

TEST(ColorRes, SortsAPaletteThatFitsAndDoesNotDither) {
    for (const auto& [from, bits] : {std::pair{1, 1}, {1, 4}, {4, 8}, {8, 8}}) {
        Bitmap source = MakePicture(19, 6, {from}, 2);
        // Asks for ordered dithering, which has to be ignored: each source colour still has its
        // entry, so the picture must come back unchanged.
        Bitmap result = Converted(source, bits, DitherOrdered << ColorResDitherShift);
        std::vector<Color> sorted = Plain(PaletteOf(source));
        std::ranges::sort(sorted);
        // Sorting comes before the padding, so the added black entries stay at the end.
        sorted.resize(1 << bits);
        EXPECT_EQ(Plain(PaletteOf(result)), sorted);
        EXPECT_EQ(ImageOf(result), ImageOf(source));
    }
}

TEST(ColorRes, OptimisesAroundTheCallersFixedEntries) {
    // The first case leaves all 16 entries free. In the second the free run is 2 to 14, in the
    // third 2 to 15. Fixed entries at 5 and 9 split the free ones into three runs, and there the
    // model gets no table and searches for each colour.
    const struct {
        std::map<int, int> fixed;  // index, mark
        int firstFree;             // -1 when the free entries are not one run
    } cases[] = {
        {{}, 0}, {{{0, 0}, {1, 0}, {15, 0}}, 2}, {{{0, EntryReserved}, {1, 3}}, 2}, {{{5, 0}, {9, EntryReserved}}, -1}};
    Bitmap source = FromImage(Gradients(27, 13));
    for (const auto& [fixed, firstFree] : cases) {
        Colors given = RandomColors(16, 4);
        Colors expected;
        // The cut gets as many colours as there are free entries, and its table is shifted to
        // where their run begins.
        const Cut cut = MedianCut(source, 16 - fixed.size(), firstFree);
        for (int i = 0, next = 0; i < 16; ++i) {
            given[i].rgbReserved = fixed.contains(i) ? fixed.at(i) : EntryFree;
            // next moves on at free entries alone, so the optimised colours fill the gaps in order
            // while fixed entries keep their places and marks.
            expected.push_back(fixed.contains(i) ? given[i] : cut.palette[next++]);
        }
        Bitmap result = Converted(source, 4, ColorResOptimisedPalette | kDiffuse, given);
        ExpectDithered(result, source, expected, firstFree < 0 ? std::vector<unsigned>() : cut.table);
    }
    // No entry is marked free here, so there is nothing to optimise and the given palette is used
    // as it is.
    Bitmap allFixed = Converted(source, 4, ColorResOptimisedPalette | kDiffuse, RandomColors(16, 4));
    ExpectDithered(allFixed, source, RandomColors(16, 4));
}

TEST(UserMatchTable, HoldsTheNearestEntriesAndIsUninstalledWhenFreed) {
    const Colors palette = RandomColors(20, 5);
    unsigned* table = MV_CreateUserMatchTable(palette.data(), 20);
    ASSERT_NE(table, nullptr);
    // The stride of 31 samples the table while still passing through all values of the three
    // fields. Each key is turned back into the darkest colour it covers: key 31 is blue 248.
    for (int key = 0; key < MatchTableSize; key += 31) {
        ASSERT_EQ(table[key], 1 + Nearest(palette, {key / 1024 * 8, key / 32 % 32 * 8, key % 32 * 8})) << key;
    }
    // Setting a table returns the one installed before, so the second call gives back the table
    // itself. Freeing it while installed also uninstalls it, which the null returned after that
    // shows.
    EXPECT_EQ(MV_SetUserMatchTable(table), nullptr);
    EXPECT_EQ(MV_SetUserMatchTable(table), table);
    EXPECT_EQ(MV_FreeUserMatchTable(table), StatusOk);
    EXPECT_EQ(MV_SetUserMatchTable(nullptr), nullptr);
    EXPECT_EQ(MV_FreeUserMatchTable(nullptr), StatusOk);
    EXPECT_EQ(MV_CreateUserMatchTable(nullptr, 20), nullptr);
    EXPECT_EQ(MV_CreateUserMatchTable(palette.data(), 0), nullptr);
}

TEST(UserMatchTable, IsObeyedWhereItNamesAnEntry) {
    const Colors palette = RandomColors(10, 5);
    Bitmap source = MakePicture(19, 6);
    // The palette has ten entries, so 4 names index 3, while 0 names none and 11, 257 and ~0 point
    // past the end. In those cases the nearest entry is searched for instead.
    for (const unsigned value : {4u, 0u, 11u, 257u, ~0u}) {
        std::vector<unsigned> table(MatchTableSize, value);
        const std::vector<unsigned> obeyed = value == 4 ? table : std::vector<unsigned>();
        MV_SetUserMatchTable(table.data());
        Bitmap with = Converted(source, 4, ColorResUserMatchTable | kDiffuse, palette, 10);
        // The table is still installed, but without its flag the conversion must take no notice of
        // it.
        Bitmap without = Converted(source, 4, ColorResUserPalette | kDiffuse, palette, 10);
        // The installed table belongs to the vector, so it has to be taken out before the vector
        // is destroyed.
        MV_SetUserMatchTable(nullptr);
        ExpectDithered(with, source, palette, obeyed);
        ExpectDithered(without, source, palette);
        // An empty slot is filled in the caller's own table: the colour of entry 6 gets 7. Other
        // values stay, even those that point past the palette.
        EXPECT_EQ(table[KeyOf(ColorOf(palette[6]))], value == 0 ? 7 : value);
    }
}

// What the callback gathers: the lines of all calls one after another, and the palette as it was
// at the latest call. A null expectedRecord accepts whatever record is passed.
struct Seen {
    BitmapRecord* expectedRecord;
    Line lines;
    Colors slots;
};

int MV_CDECL Collect(BitmapRecord* bitmap, unsigned char* line, int lines, void* userData) {
    Seen& seen = *static_cast<Seen*>(userData);
    EXPECT_TRUE(!seen.expectedRecord || bitmap == seen.expectedRecord);
    seen.lines.insert(seen.lines.end(), line, line + lines * bitmap->BytesPerLine);
    seen.slots.assign(bitmap->PaletteSlots, bitmap->PaletteSlots + bitmap->ColourCount);
    return StatusOk;
}

TEST(ColorRes, ShowsEachLineAndTheNewPaletteToTheCallback) {
    Bitmap source = MakePicture(13, 5);
    Bitmap expected = Converted(source, 4, kDiffuse);
    Bitmap other;
    // With no target, the callback is the one way to get the result. The source comes last because
    // converting in place destroys it for further rounds.
    for (BitmapRecord* target : std::initializer_list<BitmapRecord*>{nullptr, &other, &source}) {
        Seen seen{target};
        ASSERT_EQ(MV_ColorResBitmap(&source, target, 4, kDiffuse, nullptr, 0, Collect, &seen), StatusOk);
        // Joined together, the lines must equal the whole storage of a result, padding included.
        EXPECT_EQ(seen.lines, StorageOf(expected));
        EXPECT_EQ(Plain(seen.slots), Plain(PaletteOf(expected)));
        EXPECT_TRUE(!target || ImageOf(*target) == ImageOf(expected));
    }
}

TEST(ColorRes, RefusesBadArguments) {
    // Mixes depths that do not exist with flags that do not suit the depth, a dither method of 8,
    // and a request for the caller's palette without passing one.
    const struct {
        int bits;
        unsigned flags;
    } cases[] = {{0, 0},
                 {12, 0},
                 {24, 2},
                 {16, 1},
                 {8, 3},
                 {8, 4},
                 {4, 32},
                 {4, 17},
                 {4, 1 | 8 << ColorResDitherShift},
                 {4, ColorResUserPalette}};
    Bitmap source = MakePicture(4, 4);
    for (const auto& c : cases) {
        EXPECT_EQ(MV_ColorResBitmap(&source, &source, c.bits, c.flags, nullptr, 0, nullptr, nullptr), ErrBadParameter)
            << &c - cases;
    }
    EXPECT_EQ(MV_OptimizeBitmap(&source, &source, 0, 0), ErrNotSupported);
    EXPECT_EQ(MV_OptimizeBitmap(&source, &source, 0, 257), ErrNotSupported);
    // Unlike MV_ColorResBitmap, this call has no callback to deliver lines to, and it refuses a
    // null target.
    EXPECT_EQ(MV_OptimizeBitmap(&source, nullptr, 0, 2), ErrNoBitmap);
}

}  // namespace
}  // namespace mivo::test
