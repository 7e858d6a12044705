/*
 * Turns code pairs, counts and run lengths into tree-coded bits and back, and paints lists of
 * changes as pixels. The second code of each pair selects the trees for the next, so reader and
 * writer must make the same calls in the same order.
 */
#include "codecs/bilevel_codes.h"

#include "core/lines.h"

namespace mivo {

BilevelCodes::SplitTrees* BilevelCodes::Split() {
    return context_ == CodeRight4 ? &afterRight4_ : context_ == CodeLeft4 ? &afterLeft4_ : nullptr;
}

void BilevelCodes::WritePair(BilevelBitWriter& out, CodePair pair) {
    if (SplitTrees* split = Split()) {
        split->first.Encode(out, pair.first);
        split->second.Encode(out, pair.second);
    } else {
        // Four bits for each code: pass then horizontal is 10 << 4 | 9 = 169.
        pairs_[context_].Encode(out, pair.first << kCodeBits | pair.second, [&] {
            halves_.Encode(out, pair.first);
            halves_.Encode(out, pair.second);
        });
    }
    context_ = pair.second;
}

CodePair BilevelCodes::ReadPair(BilevelBitReader& in) {
    constexpr int kHighestCode = (1 << kCodeBits) - 1;
    CodePair pair;
    if (SplitTrees* split = Split()) {
        pair = {split->first.Decode(in), split->second.Decode(in)};
    } else {
        // A larger value would spill into the bits of the first code.
        const auto half = [&] { return std::min(halves_.Decode(in), kHighestCode); };
        const int symbol = pairs_[context_].Decode(in, [&] {
            // Decoded in its own statement because | does not fix which operand is evaluated
            // first.
            const int first = half();
            return first << kCodeBits | half();
        });
        pair = {symbol >> kCodeBits, symbol & kHighestCode};
    }
    context_ = pair.second;
    return pair;
}

void BilevelCodes::WriteRun(BilevelBitWriter& out, int color, int run) {
    static_assert(kLongestRun + 1 == (BilevelTree64::kHighest + 1) << (kLowBits + kMiddleBits));
    Require(run <= kLongestRun, ErrBadImageSize);
    // A run of 1000 is written as 32 + 8, then 31 = 16 + 15, then 1. ReadRun takes 1 from each
    // later tier to cancel the marker: 40 + (31 - 1) * 32 = 1000.
    const auto writeTier = [&](BilevelTree64& tree, int bits) {
        const int more = 1 << bits;
        tree.Encode(out, run < more ? run : more + run % more);
        return (run >>= bits) > 0;
    };
    RunTrees& trees = runs_[color];
    if (writeTier(trees.low, kLowBits) && writeTier(trees.middle, kMiddleBits)) trees.top.Encode(out, run);
}

int BilevelCodes::ReadRun(BilevelBitReader& in, int color) {
    RunTrees& trees = runs_[color];
    const int low = trees.low.Decode(in);
    if (low < 1 << kLowBits) return low;
    int middle = trees.middle.Decode(in);
    if (middle >= 1 << kMiddleBits) middle += (trees.top.Decode(in) - 1) * (1 << kMiddleBits);
    return low + (middle - 1) * (1 << kLowBits);
}

void PaintBilevelRow(RowPainter& painter, const ChangeList& list, int width, ByteSpan row) {
    painter.Paint(list, row);
    InvertBytes(row);
    // Width 13 gives a shift of 3, which keeps five pixels.
    row.back() &= 0xFF << (-width & 7);
}

}  // namespace mivo
