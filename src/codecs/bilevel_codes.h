// The codes of the bilevel format, and how they and their data become bits. As in T.6, a0 is where coding stands, a1
// and a2 are the next changes of colour in the row, and b1, b2 and so on those in the row above, from the first that
// goes the same way as a1. A row starts in the colour of a 1 bit.
#pragma once

#include "codecs/huffman.h"
#include "formats/tiff/ccitt_changes.h"

namespace mivo {

// A vertical code is CodeVerticalZero + b1 - a1.
enum BilevelCode {
    CodeRight4 = 0,
    CodeVerticalZero = 4,
    CodeLeft4 = 8,
    CodeHorizontal = 9,  // two runs follow
    CodePass = 10,
    CodeZeroRun = 11,  // a count of vertical zeros follows
};

struct CodePair {
    int first;
    int second;
};

constexpr bool HasRowPairs(int mode) {
    return mode >= BilevelThinned;
}

// The trees of one file.
class BilevelCodes {
public:
    static constexpr int kTopTierBits = 6;
    static constexpr int kNarrowTopTierBits = 3;  // read, but not written
    static constexpr int kLongestRun = 33279;

    explicit BilevelCodes(int topTierBits = kTopTierBits) : runs_{RunTrees(topTierBits), RunTrees(topTierBits)} {}

    void WritePair(BilevelBitWriter& out, CodePair pair);
    void WriteCount(BilevelBitWriter& out, int count) { counts_.Encode(out, count); }

    // Throws ErrBadImageSize above kLongestRun.
    void WriteRun(BilevelBitWriter& out, int color, int run);

    // A pair may hold codes above CodeZeroRun, and then no other may be read.
    CodePair ReadPair(BilevelBitReader& in);
    int ReadCount(BilevelBitReader& in) { return counts_.Decode(in); }
    int ReadRun(BilevelBitReader& in, int color);

private:
    static constexpr int kCodeBits = 4;
    static constexpr int kCountBits = 6;

    // The first two tiers hold the low 5 and 4 bits of a run, under a bit that says whether another tier follows.
    static constexpr int kLowBits = 5;
    static constexpr int kMiddleBits = 4;

    struct RunTrees {
        explicit RunTrees(int topBits) : top(topBits) {}

        BilevelTree64 low{kLowBits + 1};
        BilevelTree64 middle{kMiddleBits + 1};
        BilevelTree64 top;
    };

    struct SplitTrees {
        BilevelTree64 first{kCodeBits};
        BilevelTree64 second{kCodeBits};
    };

    // After the two rarest codes the halves of a pair are coded apart; null after the others.
    SplitTrees* Split();

    int context_ = CodeVerticalZero;  // the second code of the last pair
    SplitTrees afterRight4_;
    SplitTrees afterLeft4_;
    std::array<BilevelTree188, CodeZeroRun + 1> pairs_;
    BilevelTree64 halves_{kCodeBits};  // spells new pairs
    BilevelTree64 counts_{kCountBits};
    std::array<RunTrees, 2> runs_;
};

// The colour before the change with this index, and so of the run that ends there.
constexpr int ColorBefore(size_t change) {
    return change % 2 == 0 ? 1 : 0;
}

// A row's changes, which go on as its width for ever.
class RowChanges {
public:
    RowChanges(const ChangeList& list, int width) : changes_(list.Changes()), width_(width) {}

    int operator[](size_t index) const { return index < changes_.size() ? changes_[index] : width_; }

private:
    std::span<const int> changes_;
    int width_;
};

// Follows a0 along the row above.
class ReferenceRow {
public:
    ReferenceRow(const ChangeList& list, int width) : changes_(list, width) {}

    int B(int number) const { return changes_[index_ + number - 1]; }

    // a0 is inside the row, and no further left than before.
    void Follow(int a0, int color) {
        if (ColorBefore(index_) != color) index_ = index_ > 0 ? index_ - 1 : 1;
        while (changes_[index_] <= a0) index_ += 2;
    }

private:
    RowChanges changes_;
    size_t index_ = 0;
};

// Between rows of pixels and lists of changes. The bits after the last pixel are ignored, and are painted as 0.
inline void ScanBilevelRow(ChangeList& list, ByteView row) {
    list.Scan(row, 0);
}
void PaintBilevelRow(RowPainter& painter, const ChangeList& list, int width, ByteSpan row);

}  // namespace mivo
