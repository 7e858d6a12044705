/*
 * Runs ForEachPiece for the paint effects and checks which piece covers each pixel, in what order,
 * and which progress reports come in between. PieceNumbers turns a run into an image of piece
 * numbers, and Order spells such an image in letters, so that an expected order can be written as
 * a string. PiecesShown records the pieces within a window, to compare a partial paint with a
 * whole one. Loops over the effects count up until IsPaintEffect says no, so they depend on the
 * effect numbers having no gaps.
 */
#include "display/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "core/status.h"
#include "display/rect.h"
#include "support/pictures.h"

namespace mivo::test {
namespace {

// For each pixel of the area the number of the piece that paints it, from 1.
Image PieceNumbers(int effect, int width, int height) {
    // The area starts away from the origin, so that mixing up coordinates and offsets within the
    // area would show.
    const RECT area = RectAt(-7, 5, width, height);
    Image numbers = {width, height, std::vector<COLORREF>(width * height)};
    COLORREF number = 0;
    int64_t painted = 0;
    ForEachPiece(effect, area, area, [&](const RECT& piece) {
        ++number;
        // The full piece is counted, before it is clipped, so a piece that overhangs the area or
        // overlaps another makes the sum too large.
        painted += WidthOf(piece) * HeightOf(piece);
        const RECT inside = IntersectRects(piece, area);
        for (int y = inside.top; y < inside.bottom; ++y) {
            for (int x = inside.left; x < inside.right; ++x) numbers.At(x - area.left, y - area.top) = number;
        }
    });
    // The two checks work together: if the areas add up to the whole and no pixel is left at 0, no
    // pixel can have been painted twice.
    EXPECT_EQ(painted, width * height) << "effect " << effect << " on " << width << " x " << height;
    EXPECT_EQ(std::ranges::count(numbers.pixels, 0), 0) << "effect " << effect << " on " << width << " x " << height;
    return numbers;
}

// The numbers as letters, from every `step`th pixel.
std::string Order(int effect, int width, int height, int step = 1) {
    const Image numbers = PieceNumbers(effect, width * step, height * step);
    std::string letters;
    for (int y = 0; y < height; ++y) {
        // Piece 1 becomes 'a'. This reads well up to 26 pieces, so the expected orders must stay
        // shorter than that.
        for (int x = 0; x < width; ++x) letters += static_cast<char>('a' + numbers.At(x * step, y * step) - 1);
    }
    return letters;
}

TEST(Effects, CoverEveryPixelExactlyOnce) {
    for (int effect = 0; IsPaintEffect(effect); ++effect) {
        for (const int width : {1, 2, 15, 17, 32, 33, 71}) {
            for (const int height : {1, 16, 31, 50}) PieceNumbers(effect, width, height);
        }
    }
    // Heights from 2 to 131072, each power of two once, put the random order through a wide range
    // of sizes.
    for (int bits = 1; bits <= 17; ++bits) PieceNumbers(PaintEffectRandomRows, 1, 1 << bits);
}

TEST(Effects, TakeLinesInTheirOrder) {
    const struct {
        int rows;
        int columns;
        std::string order;
    } kCases[] = {
        {PaintEffectWipeDown, PaintEffectWipeRight, "abcde"},
        {PaintEffectWipeUp, PaintEffectWipeLeft, "edcba"},
        {PaintEffectWipeDownInterleaved, PaintEffectWipeRightInterleaved, "acefghijbd"},
        {PaintEffectWipeUpInterleaved, PaintEffectWipeLeftInterleaved, "dbjihgfeca"},
        {PaintEffectRowsIn, PaintEffectColumnsIn, "acedb"},
        {PaintEffectRowsOut, PaintEffectColumnsOut, "dbace"},
        {PaintEffectRowsInInterleaved, PaintEffectColumnsInInterleaved, "aegikmoqcdrpnljhfb"},
        {PaintEffectRowsOutInterleaved, PaintEffectColumnsOutInterleaved, "cqomkigeabfhjlnprd"},
        {PaintEffectRandomRows, PaintEffectRandomColumns, "faebdc"},  // 1, (6), 3, (7), 5, 4, 2 and 0
    };
    for (const auto& [rows, columns, order] : kCases) {
        EXPECT_EQ(Order(rows, 1, order.size()), order) << rows;
        EXPECT_EQ(Order(columns, order.size(), 1), order) << columns;
    }
}

TEST(Effects, TakeBlocksAndRingsInTheirOrder) {
    // The blocks are 2, 4, 8 and 16 pixels wide, and one pixel is sampled from each. The order is
    // the same for all: top right, bottom right, bottom left, top left.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Order(PaintEffectDissolve2 + i, 2, 2, 2 << i), "dacb");
    // A ring is painted as left, right, top and bottom, with the last two fitted between the
    // sides. The inner ring, two pixels in one row, has no top or bottom left, and such empty
    // pieces take no number.
    EXPECT_EQ(Order(PaintEffectRingsIn, 4, 3),
              "accb"
              "aefb"
              "addb");
    EXPECT_EQ(Order(PaintEffectRingsOut, 4, 3),
              "ceed"
              "cabd"
              "cffd");

    // Ring n holds the pixel (n, n), and a full ring has four pieces. Ring 0 starts at piece 1,
    // ring 8 at 5 and ring 1 at 9, so the rings go in strides of eight. Outwards the first is ring
    // 9, whose 2 by 2 pixels take only two pieces, so ring 1 starts at 3 and ring 8 at 7.
    const Image in = PieceNumbers(PaintEffectRingsInInterleaved, 20, 20);
    EXPECT_EQ((std::vector{in.At(0, 0), in.At(8, 8), in.At(1, 1)}), (std::vector<COLORREF>{1, 5, 9}));
    const Image out = PieceNumbers(PaintEffectRingsOutInterleaved, 20, 20);
    EXPECT_EQ((std::vector{out.At(9, 9), out.At(1, 1), out.At(8, 8)}), (std::vector<COLORREF>{1, 3, 7}));
}

TEST(Effects, SpiralsWindWithoutABreak) {
    // Points to be passed in this order. Inwards the path runs clockwise from the top left corner;
    // outwards it runs anticlockwise and ends in that corner.
    const struct {
        int effect;
        std::vector<POINT> path;
    } kCases[] = {
        {PaintEffectSpiralIn,
         {{0, 0}, {63, 0}, {63, 16}, {63, 63}, {47, 63}, {0, 63}, {0, 47}, {0, 16}, {16, 16}, {16, 47}}},
        {PaintEffectSpiralOut,
         {{16, 32},
          {16, 47},
          {47, 47},
          {47, 32},
          {47, 16},
          {16, 16},
          {0, 16},
          {0, 63},
          {16, 63},
          {47, 63},
          {63, 63},
          {63, 0},
          {0, 0}}},
    };
    for (const auto& [effect, path] : kCases) {
        const Image numbers = PieceNumbers(effect, 64, 64);
        COLORREF last = 0;
        // The piece numbers must strictly rise from point to point; the exchange hands back the
        // previous number while it stores the current one.
        for (const auto [x, y] : path)
            EXPECT_LT(std::exchange(last, numbers.At(x, y)), numbers.At(x, y)) << x << ',' << y;
        EXPECT_EQ(numbers.At(path[0].x, path[0].y), 1);
        // The last point lies in the last piece: 64 * 64 pixels in pieces of 16 make 256.
        EXPECT_EQ(last, 256);
    }
}

// The parts of the pieces that lie in `shown`, each with the number of progress calls made before it, and the calls.
struct Shown {
    // Left, top, right and bottom, then the number of progress calls.
    std::vector<std::array<LONG, 5>> pieces;
    std::vector<int> calls;
    bool operator==(const Shown&) const = default;
};

// `shown` is what ForEachPiece is told it may limit itself to, while `cut` crops what is recorded.
// With the same `cut`, a run told of a small window and a run over the whole area can be compared
// directly.
Shown PiecesShown(int effect, const RECT& area, const RECT& shown, const RECT& cut) {
    const ProgressLog log;
    Shown seen;
    ForEachPiece(effect, area, shown, [&](const RECT& piece) {
        const RECT part = IntersectRects(piece, cut);
        if (RectIsEmpty(part)) return;
        seen.pieces.push_back({part.left, part.top, part.right, part.bottom, static_cast<LONG>(log.Calls().size())});
    });
    seen.calls = log.Calls();
    return seen;
}

TEST(Effects, PaintOnlyWhatIsShownInTheOrderOfTheWhole) {
    const RECT area = RectAt(-7, 5, 150, 131);
    // Among these are a single pixel, windows that overhang the area, one wholly outside it and
    // one of no width. The last two must record no pieces and still make all the progress calls.
    const RECT kShown[] = {{0, 0, 48, 48},       {30, 40, 31, 41},  {-50, 100, 20, 200},
                           {100, 100, 200, 200}, {-7, 5, 143, 6},   {60, -10, 62, 300},
                           {20, 60, 30, 70},     {200, 0, 300, 50}, {-7, 5, -7, 136}};
    for (int effect = 0; IsPaintEffect(effect); ++effect) {
        for (const RECT& shown : kShown) {
            const Shown part = PiecesShown(effect, area, shown, shown);
            EXPECT_EQ(part, PiecesShown(effect, area, area, shown))
                << "effect " << effect << " showing " << shown.left << ',' << shown.top << ',' << shown.right << ','
                << shown.bottom;
        }
    }
}

// Lines, rings and spirals skip what is not shown at once. A dissolve still steps its register through every block, so
// only the dissolves of up to some millions of blocks are here.
TEST(Effects, HugeAreasCostWhatIsShown) {
    const RECT shown = {0, 0, 48, 48};
    const struct {
        RECT area;
        std::vector<int> effects;
    } kCases[] = {
        {{0, -(1 << 29), 1, 1 << 29},
         {PaintEffectPlain, PaintEffectWipeDown, PaintEffectWipeUp, PaintEffectRandomColumns, PaintEffectRowsOut,
          PaintEffectRowsIn, PaintEffectRowsOutInterleaved, PaintEffectRingsIn, PaintEffectRingsOutInterleaved,
          PaintEffectSpiralIn, PaintEffectSpiralOut, PaintEffectWipeUpInterleaved}},
        {{-20000, -15000, 20000, 15000},
         {PaintEffectWipeDown, PaintEffectWipeLeft, PaintEffectDissolve8, PaintEffectRandomRows, PaintEffectColumnsIn,
          PaintEffectRowsInInterleaved, PaintEffectRingsOut, PaintEffectRingsInInterleaved, PaintEffectSpiralIn,
          PaintEffectSpiralOut, PaintEffectWipeRightInterleaved}},
        // Some 2^23 turns of a spiral, of which a few are seen.
        {{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28}, {PaintEffectSpiralIn, PaintEffectSpiralOut}},
    };
    for (const auto& [area, effects] : kCases) {
        for (const int effect : effects) {
            const ProgressLog log;
            int64_t painted = 0;
            // Nothing is clipped here, so the sum is right only if the pieces arrive already cut
            // to the window: 48 pixels for the one-column area and 48 * 48 for the others.
            ForEachPiece(effect, area, shown, [&](const RECT& piece) { painted += WidthOf(piece) * HeightOf(piece); });
            const RECT seen = IntersectRects(area, shown);
            EXPECT_EQ(painted, WidthOf(seen) * HeightOf(seen)) << "effect " << effect << " over " << WidthOf(area);
            // The plain effect makes no progress calls, and front() on an empty vector is
            // undefined.
            if (effect == PaintEffectPlain) continue;
            const std::vector<int>& calls = log.Calls();
            // adjacent_find looks for a neighbour that fails to rise, so finding none means the
            // calls climb strictly from 0. The inward spiral ends at 99.
            EXPECT_TRUE(calls.front() == 0 && std::ranges::adjacent_find(calls, std::greater_equal()) == calls.end() &&
                        calls.back() == (effect == PaintEffectSpiralIn ? 99 : 100))
                << "effect " << effect << " over " << WidthOf(area);
        }
    }
}

TEST(Effects, ReportProgressAndStopWhenTold) {
    std::vector<int> everyPercent(101);
    std::iota(everyPercent.begin(), everyPercent.end(), 0);
    // The calls show what counts as a unit. Three rows taken from both edges are two units, the
    // outer pair and the middle, and a square of 7 has four rings. Four pixels square make four
    // blocks of 2 but only one block of 16.
    const struct {
        int effect;
        int size;
        std::vector<int> calls;
    } kCases[] = {
        {PaintEffectPlain, 9, {}},
        {PaintEffectWipeUp, 3, {0, 33, 66, 100}},
        {PaintEffectRowsIn, 3, {0, 50, 100}},
        {PaintEffectRingsOut, 7, {0, 25, 50, 75, 100}},
        {PaintEffectDissolve2, 4, {0, 25, 50, 75, 100}},
        {PaintEffectDissolve16, 4, {0, 100}},
        {PaintEffectSpiralIn, 64, {everyPercent.begin(), everyPercent.end() - 1}},
        {PaintEffectSpiralOut, 64, everyPercent},
    };
    for (const auto& test : kCases) {
        const ProgressLog log;
        PieceNumbers(test.effect, test.size, test.size);
        EXPECT_EQ(log.Calls(), test.calls) << test.effect;
    }
    for (int effect = 1; IsPaintEffect(effect); ++effect) {
        // Stopping at 0 means stopping at the first report, which has to come before any piece is
        // painted.
        const ProgressLog log(0);
        EXPECT_EQ(Guard([&] { ForEachPiece(effect, {0, 0, 9, 9}, {0, 0, 9, 9}, [](const RECT&) { ADD_FAILURE(); }); }),
                  ProgressLog::kStop);
    }
}

}  // namespace
}  // namespace mivo::test
