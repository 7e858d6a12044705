/*
 * Checks the dithering calls against the plain model in reference.cpp. DitherByLines runs start,
 * one call per row and stop on a record and collects the palette indices, and most tests compare
 * these with what Dithered gives for the same rows, method and palette. Error diffusion carries
 * state from row to row, so the rows have to go through in storage order between one start and one
 * stop. The remaining tests pin refusals and the call that dithers a whole bitmap at once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "reference.h"

namespace mivo::test {
namespace {

// Each row in place, through the line calls.
std::vector<int> DitherByLines(BitmapRecord& bitmap, int method, const RGBQUAD* palette, int colors) {
    // The index depth follows from the number of colours: 2 give 1 bit, 5 or 16 give 4 bits, 17 or
    // 254 give 8.
    const int bits = colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
    bitmap.DitherMethod = method;
    EXPECT_EQ(MV_StartDithering(&bitmap, palette, colors), StatusOk);
    std::vector<int> indices;
    for (int y = 0; y < bitmap.Height; ++y) {
        // The same buffer holds the source row and then the indices, so it is sized for the wider
        // of the two. A 1-bit source dithered to 256 colours grows eightfold.
        Line line((bitmap.Width * std::max(bits, bitmap.BitsPerPixel) + 7) / 8);
        MV_GetBitmapRow(&bitmap, line.data(), y, (bitmap.Width * bitmap.BitsPerPixel + 7) / 8);
        const Line before = line;
        EXPECT_EQ(MV_DitherLine(&bitmap, line.data(), line.data()), StatusOk);
        for (int x = 0; x < bitmap.Width; ++x) indices.push_back(GetStored(line.data(), x, bits));
        // The bits after the last index must keep what the buffer held before. With 37 pixels at 1
        // bit, these are bits 37 to 39.
        for (int bit = bitmap.Width * bits; bit % 8 != 0; ++bit) {
            EXPECT_EQ(GetStored(line.data(), bit, 1), GetStored(before.data(), bit, 1));
        }
    }
    EXPECT_EQ(MV_StopDithering(&bitmap), StatusOk);
    return indices;
}

class DitherMethod : public testing::TestWithParam<int> {};

TEST_P(DitherMethod, MatchesThePlainFormWithEveryKindOfPalette) {
    Bitmap pictures[] = {MakePicture(37, 11), FromImage(Gradients(45, 19)), MakePicture(1, 9)};
    for (const int bits : {1, 4, 8}) {
        // Gives 2, 15 and 254 entries, so the two larger palettes are not full but still need 4
        // and 8 bits.
        Colors marked = RandomColors((1 << bits) - bits / 4, bits);
        // Marks run from 0 to 4. The model passes over an entry when either of the low two bits is
        // set, so 4 counts as unmarked. The first two entries stay choosable.
        for (size_t i = 2; i < marked.size(); ++i) marked[i].rgbReserved = i % 5;
        // At 4 and 8 bits the last entry repeats entry 0. At 1 bit the index is 1, which is the
        // last entry itself, so no twin arises and its colour stays.
        marked.back() = Entry(ColorOf(marked[bits == 1]));  // a twin that must lose
        Colors nearlyFixed = FixedColors(bits);
        // One changed bit is enough to make the palette differ from the fixed one, so the model
        // searches it rather than using the arithmetic for fixed palettes.
        nearlyFixed[1].rgbBlue ^= 1;
        for (const Colors& palette : {FixedColors(bits), marked, nearlyFixed}) {
            for (Bitmap& picture : pictures) {
                ASSERT_EQ(DitherByLines(picture, GetParam(), palette.data(), palette.size()),
                          Dithered(RowsOf(picture), GetParam(), palette, bits))
                    << bits << " bits";
            }
        }
    }
}

TEST_P(DitherMethod, ReadsEveryLayout) {
    for (const Layout layout : AllLayouts()) {
        Bitmap picture = MakePicture(13, 5, layout);
        // A null palette with 256 colours stands for the fixed 8-bit palette.
        ASSERT_EQ(DitherByLines(picture, GetParam(), nullptr, 256),
                  Dithered(RowsOf(picture), GetParam(), FixedColors(8), 8))
            << layout;
    }
}

// The end of testing::Range is exclusive, hence the 1 added to the last method.
INSTANTIATE_TEST_SUITE_P(All, DitherMethod, testing::Range<int>(DitherNearestColor, DitherOrdered + 1));

TEST(Dither, GivesTheWorkedExamples) {
    // In the last case, 100 gives index 0 and passes on 100 * 7 / 16 = 43. The next pixel is then
    // 143, gives 1 and passes on (143 - 255) * 7 / 16 = -49, which leaves 51 for the third. In the
    // ordered case the thresholds of row 0 start 0, 128, 32, 160, and 128 is not above 128.
    const struct {
        int grey, method;
        std::vector<int> indices;
    } cases[] = {{128, DitherNearestColor, {1, 1, 1, 1, 1, 1, 1, 1}},
                 {128, DitherOrdered, {1, 0, 1, 0, 1, 0, 1, 0}},
                 {100, DitherFloydSteinberg, {0, 1, 0, 0, 1, 0, 0, 1}}};
    for (const auto& [grey, method, indices] : cases) {
        Bitmap row = FromImage({8, 1, std::vector<COLORREF>(8, RGB(grey, grey, grey))});
        EXPECT_EQ(DitherByLines(row, method, nullptr, 2), indices) << method;
    }
}

TEST(Dither, StaysWithinAPartOfAFixedPalette) {
    Bitmap picture = MakePicture(21, 4);
    Colors half = FixedColors(4);
    // Eight colours still take 4-bit indices, but the choice is limited to the first half of the
    // fixed palette. A single colour, below, can give nothing but index 0.
    half.resize(8);
    EXPECT_EQ(DitherByLines(picture, DitherBurkes, nullptr, 8), Dithered(RowsOf(picture), DitherBurkes, half, 4));
    EXPECT_EQ(DitherByLines(picture, DitherBurkes, nullptr, 1), std::vector<int>(21 * 4));
}

TEST(Dither, UsesAllEntriesWhenNoneMayBeChosen) {
    Bitmap picture = MakePicture(21, 4);
    const Colors plain = RandomColors(5, 1);
    Colors marked = plain;
    // With each entry marked there would be no candidate left, so the marks are ignored and the
    // result is that of the unmarked palette.
    for (RGBQUAD& entry : marked) entry.rgbReserved = EntryReserved;
    EXPECT_EQ(DitherByLines(picture, DitherSierra, marked.data(), 5),
              Dithered(RowsOf(picture), DitherSierra, plain, 4));
}

TEST(Dither, RefusesBadStarts) {
    const struct {
        int width, bits, method, colors, status;
    } cases[] = {{8, 24, 1, 0, ErrBadParameter},  {8, 24, 1, 257, ErrBadParameter}, {8, 24, 1, -1, ErrBadParameter},
                 {8, 24, 8, 2, ErrBadParameter},  {8, 24, -1, 2, ErrBadParameter},  {8, 0, 1, 2, ErrBadParameter},
                 {-1, 24, 1, 2, ErrBadParameter}, {INT_MAX, 1, 5, 2, ErrNoMemory},  {INT_MAX, 1, 0, 2, ErrNoMemory}};
    for (const auto& c : cases) {
        BitmapRecord record{.Width = c.width, .BitsPerPixel = c.bits, .DitherMethod = c.method};
        EXPECT_EQ(MV_StartDithering(&record, nullptr, c.colors), c.status) << &c - cases;
        // A refused start leaves no state in the record.
        EXPECT_EQ(record.DitherStatePointer, nullptr);
    }
    EXPECT_EQ(MV_StartDithering(nullptr, nullptr, 2), ErrNoBitmap);
}

TEST(Dither, RefusesLinesThatItsStateDoesNotFit) {
    Bitmap picture = MakePicture(8, 2);
    uint8_t line[24] = {};
    EXPECT_EQ(MV_DitherLine(nullptr, line, line), ErrNoBitmap);
    // No state has been started yet, so even good pointers are refused.
    EXPECT_EQ(MV_DitherLine(&picture, line, line), ErrBadParameter);
    ASSERT_EQ(MV_StartDithering(&picture, nullptr, 2), StatusOk);
    EXPECT_EQ(MV_DitherLine(&picture, nullptr, line), ErrBadParameter);
    EXPECT_EQ(MV_DitherLine(&picture, line, nullptr), ErrBadParameter);
    // A record changed under a running state would have the state read or write past the rows it was made for.
    for (auto field : {&BitmapRecord::Width, &BitmapRecord::BitsPerPixel}) {
        // One field at a time is put out of step with the state and then restored, so the
        // successful call after the loop shows that a refusal does not end the state.
        const int kept = std::exchange(picture.*field, 32);
        EXPECT_EQ(MV_DitherLine(&picture, line, line), ErrBadParameter);
        picture.*field = kept;
    }
    EXPECT_EQ(MV_DitherLine(&picture, line, line), StatusOk);
    // Turning the bitmap grey while a state runs makes the next line refused, yet stopping still
    // succeeds, and so does stopping twice.
    ASSERT_EQ(MV_GrayScaleBitmap(&picture), StatusOk);
    EXPECT_EQ(MV_DitherLine(&picture, line, line), ErrBadParameter);
    EXPECT_EQ(MV_StopDithering(&picture), StatusOk);
    EXPECT_EQ(MV_StopDithering(&picture), StatusOk);
    EXPECT_EQ(MV_StopDithering(nullptr), ErrNoBitmap);
}

TEST(DitherBitmap, GivesTheFixedPaletteAndNeverWidens) {
    for (const int bits : {1, 4, 8}) {
        Bitmap picture = MakePicture(19, 7, {8});
        // Taken before the call, which overwrites the picture.
        const std::vector<int> expected = Dithered(RowsOf(picture), DitherStucki, FixedColors(bits), bits);
        ASSERT_EQ(MV_DitherBitmap(&picture, DitherStucki, bits), StatusOk);
        EXPECT_EQ(IndicesOf(picture), expected);
        EXPECT_EQ(Plain(PaletteOf(picture)), Plain(FixedColors(bits)));
    }
    Bitmap picture = MakePicture(3, 3, {4});
    // A 4-bit picture may not become 8-bit, and 2 bits is no target depth. A method out of range
    // is a different error from an unsupported depth.
    EXPECT_EQ(MV_DitherBitmap(&picture, DitherStucki, 8), ErrNotSupported);
    EXPECT_EQ(MV_DitherBitmap(&picture, DitherStucki, 2), ErrNotSupported);
    EXPECT_EQ(MV_DitherBitmap(&picture, 8, 1), ErrBadParameter);
}

}  // namespace
}  // namespace mivo::test
