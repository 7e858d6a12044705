/*
 * Compares MV_CombineBitmap with a slow model that works pixel by pixel. Combined decides which
 * source pixel falls on which target pixel, OnPixel splits the raw values into fields, and OnField
 * does the arithmetic on one field. Expected pictures are worked out from the target as it was
 * before the call, which changes it in place.
 */
#include <algorithm>
#include <climits>

#include "reference.h"

namespace mivo::test {
namespace {

// The source pixel (sourceX, sourceY) belongs to (x, y) even when that lies outside the target.
// With {-4, -1, 9, 4, 2, 0} the target pixel (0, 0) takes source pixel (6, 1).
struct Placement {
    int x;
    int y;
    int width;
    int height;
    int sourceX;
    int sourceY;
};

int Combine(BitmapRecord& target, BitmapRecord* source, Placement at, unsigned flags) {
    return MV_CombineBitmap(&target, at.x, at.y, at.width, at.height, source, at.sourceX, at.sourceY, flags);
}

Image Combined(const Image& target, const Image& source, Placement at,
               const std::function<COLORREF(COLORREF, COLORREF)>& combine) {
    return MakeImage(target.width, target.height, [&](int64_t x, int64_t y) {
        // The differences need 64 bits: with x at INT_MIN they exceed an int.
        const int64_t fromX = x - at.x + at.sourceX;
        const int64_t fromY = y - at.y + at.sourceY;
        const bool inside = x >= at.x && x - at.x < at.width && y >= at.y && y - at.y < at.height && fromX >= 0 &&
                            fromX < source.width && fromY >= 0 && fromY < source.height;
        return inside ? combine(target.At(x, y), source.At(fromX, fromY)) : target.At(x, y);
    });
}

int OnField(unsigned operation, int t, int s, int most) {
    const bool bit = most == 1;
    // All the results below are worked out on each call, so this has to cope with b at 0 even when
    // another operation is wanted.
    const auto over = [&](int a, int b) { return bit ? a : b == 0 ? most : std::min(a * most / b, most); };
    // The order follows the operation numbers, which rise in steps of 0x100. At one bit the sum
    // becomes OR and the product AND.
    const int results[] = {
        t & s,        t | s,      t ^ s,      std::min(t + s, most),     std::max(t - s, 0), std::max(s - t, 0),
        t * s / most, over(t, s), over(s, t), bit ? t | s : (t + s) / 2, std::min(t, s),     std::max(t, s)};
    return results[operation >> 8];
}

// For operands and results that are as they are or inverted.
COLORREF OnPixel(unsigned flags, int bits, COLORREF t, COLORREF s) {
    const unsigned operation = flags & 0xF00;
    // Logic gives the same result bit by bit, while arithmetic must stop at the edge of each
    // channel, which is 5 bits wide at 16 bits a pixel.
    const int fieldBits = operation <= CombineXor ? 1 : bits == 16 ? 5 : std::min(bits, 8);
    const int most = (1 << fieldBits) - 1;
    if (flags & CombineSourceInverted) s = ~s;
    if (flags & CombineTargetInverted) t = ~t;
    COLORREF result = 0;
    // At 16 bits the arithmetic fields start at 0, 5 and 10, so the top bit stays 0 unless the
    // result is inverted.
    for (int at = 0; at + fieldBits <= bits; at += fieldBits) {
        result |= static_cast<COLORREF>(OnField(operation, t >> at & most, s >> at & most, most)) << at;
    }
    return (flags & CombineResultInverted ? ~result : result) & UINT_MAX >> (32 - bits);
}

TEST(Combine, EveryOperationAtEveryDepth) {
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        Bitmap source = MakePicture(30, 3, {bits}, 2);
        Bitmap target = MakePicture(30, 3, {bits});
        DirtySpareBits(source);
        for (unsigned operation = CombineAnd; operation <= CombineMaximum; operation += CombineOr) {
            for (const unsigned inverted : {0x0000, 0x0001, 0x0010, 0x1000, 0x1011}) {
                // Target column 3 against source column 2 puts pixels of 1 and 4 bits at different
                // places in their bytes.
                const Placement at = {3, 0, 24, 3, 2, 0};
                const unsigned flags = operation | inverted;
                Bitmap bitmap = CopyOf(target);
                ASSERT_EQ(Combine(bitmap, &source, at, flags), StatusOk);
                const auto combine = [&](COLORREF t, COLORREF s) { return OnPixel(flags, bits, t, s); };
                EXPECT_EQ(RawOf(bitmap), Combined(RawOf(target), RawOf(source), at, combine))
                    << bits << " bits, flags " << std::hex << flags;
            }
        }
    }
}

TEST(Combine, ClipsAndOverlaps) {
    // Of the last two, the first covers no column of the picture, and the second gives columns 0
    // to 2 the source columns 2 to 4.
    const Placement placements[] = {
        {0, 1, 99, 99, 0, 0},
        {0, 0, 99, 99, 1, 1},
        {3, 2, 2, 1, 7, 2},
        {7, 0, 10, 4, 2, 0},
        {8, 1, 8, 2, 5, 3},
        {-4, -1, 9, 4, 2, 0},
        {1, 1, 9, 9, -3, -2},
        {20, 4, 5, 5, 0, 0},
        {21, 0, 5, 5, 0, 0},
        {2, 2, -1, 3, 0, 0},
        {1, 0, INT_MAX, INT_MAX, 2, 0},
        {INT_MIN, 0, INT_MAX, 3, INT_MAX, 0},
        {-INT_MAX + 3, 0, INT_MAX, 3, -INT_MAX + 5, 1},
    };
    ForEachPicture({{21, 5}}, [&](Bitmap& original) {
        const Image raw = RawOf(original);
        for (const Placement at : placements) {
            Bitmap bitmap = CopyOf(original);
            // Source and target are one bitmap, so pixels must be read before they are
            // overwritten, whichever way the areas overlap.
            ASSERT_EQ(Combine(bitmap, &bitmap, at, CombineCopy), StatusOk);
            EXPECT_EQ(RawOf(bitmap), Combined(raw, raw, at, [](COLORREF, COLORREF s) { return s; })) << at.x;
        }
    });
}

TEST(Combine, BlackAndWhiteOperandsMakeItLogical) {
    constexpr int kTarget = 100;
    constexpr int kSource = 200;
    const struct {
        std::array<unsigned, 2> flags;
        // False where the flags settle the result without a source; a null source and a start at
        // column 50 must then make no difference.
        bool needsSource;
        // Average with black gives 100, not 50, because it turns into OR. Target over white still
        // divides by the source: 100 * 255 / 200 = 127.
        int result;
    } cases[] = {
        {{CombineAnd, CombineSourceBlack}, false, 0},
        {{CombineAdd, CombineSourceWhite}, false, 255},
        {{CombineAverage, CombineSourceBlack}, false, kTarget},
        {{CombineSourceMinusTarget, CombineSourceWhite}, false, 255 - kTarget},
        {{CombineAverage, CombineTargetBlack}, true, kSource},
        {{CombineTargetOverSource, CombineTargetBlack}, false, 0},
        {{CombineTargetOverSource, CombineSourceWhite}, true, kTarget * 255 / kSource},
        {{CombineMultiply, CombineResultBlack}, false, 0},
        {{CombineXor, CombineResultWhite}, false, 255},
    };
    Bitmap source = FromImage({1, 1, {kSource * 0x010101}});
    for (const auto& [flags, needsSource, result] : cases) {
        Bitmap bitmap = FromImage({1, 1, {kTarget * 0x010101}});
        const Placement at = {0, 0, 1, 1, needsSource ? 0 : 50, 0};
        EXPECT_EQ(Combine(bitmap, nullptr, at, flags[0] | flags[1]), needsSource ? ErrBadParameter : StatusOk);
        if (needsSource) Combine(bitmap, &source, at, flags[0] | flags[1]);
        EXPECT_EQ(RawOf(bitmap).At(0, 0), result * 0x010101u) << std::hex << (flags[0] | flags[1]);
    }
}

}  // namespace
}  // namespace mivo::test
