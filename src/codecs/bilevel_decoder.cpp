/*
 * Decodes bilevel data row by row, each as changes relative to the last decoded row. DecodeRow
 * moves a0 along with one code at a time from NextCode, and Apply turns the code into changes in a
 * GrowingRow. Run then paints the list, rebuilds a row that was left out, and delivers both in
 * order. A code may outlast the row in which it was read, so the code state belongs to the decoder
 * and not to the row.
 */
#include <optional>

#include "codecs/bilevel_coder.h"
#include "codecs/bilevel_filters.h"

namespace mivo {
namespace {

// The changes of the row being decoded.
class GrowingRow {
public:
    GrowingRow(ChangeList& list, int width) : list_(list), end_(list.Begin()), width_(width) {}

    int Color() const { return ColorBefore(end_ - list_.Begin()); }

    // Positions never fall, and two changes at one position undo each other.
    void ChangeAt(int x) {
        if (x >= width_) return;
        // With no change yet this reads the slot before Begin(), which must never equal a
        // position. Positions kept are strictly rising and below the width, so there are at most
        // width_ of them.
        if (x == end_[-1]) {
            --end_;
        } else {
            *end_++ = x;
        }
    }

    void Close() { list_.Close(end_); }

private:
    ChangeList& list_;
    int* end_;
    int width_;
};

class BilevelDecoder {
public:
    BilevelDecoder(const BilevelPage& page, ByteReader& in) : page_(page), bits_(in), codes_(page.topTierBits) {}

    void Run(FunctionRef<void(ByteView)> deliver) {
        // RebuildRow needs pixels above even when the very first row was left out.
        PaintBilevelRow(painter_, reference_, page_.width, above_);
        for (int y = 0; y < page_.height; ++y) {
            // The bit exists only if the tests before it hold: with height 5, rows 0 and 2 have
            // one and row 4 has none.
            const bool leftOut = HasRowPairs(page_.mode) && y % 2 == 0 && y + 1 < page_.height && bits_.Read(1);
            DecodeRow();
            PaintBilevelRow(painter_, current_, page_.width, row_);
            if (leftOut) {
                RebuildRow({above_}, rebuilt_, {row_}, page_.width);
                deliver(rebuilt_);
                ++y;
            }
            deliver(row_);
            // The list and its pixels must change places together, as both describe the row above.
            // A rebuilt row never becomes the reference.
            std::swap(reference_, current_);
            std::swap(above_, row_);
        }
    }

private:
    void DecodeRow() {
        ReferenceRow reference(reference_, page_.width);
        GrowingRow row(current_, page_.width);
        for (int a0 = 0; (a0 = Apply(NextCode(), a0, reference, row)) < page_.width;) {
            reference.Follow(a0, row.Color());
        }
        row.Close();
    }

    // Returns the new a0.
    int Apply(int code, int a0, const ReferenceRow& reference, GrowingRow& row) {
        if (code == CodeHorizontal) return ApplyRuns(a0, row);
        if (reference.B(1) == page_.width && BelongsToNextRow(code)) {
            carried_ = code;
            return page_.width;
        }
        if (code == CodePass) return reference.B(2);
        // With b1 at 20, code 2 gives 22 and code 6 gives 18; a1 is never left of a0.
        const int a1 = std::max(reference.B(1) + CodeVerticalZero - code, a0);
        row.ChangeAt(a1);
        return a1;
    }

    // With no change left in the row above, these codes can mean nothing, so they end the row at no cost.
    bool BelongsToNextRow(int code) const {
        return code < CodeVerticalZero || code == CodePass ||
               (code > CodeVerticalZero && page_.mode != BilevelLossless);
    }

    int ApplyRuns(int a0, GrowingRow& row) {
        const int color = row.Color();
        const int a1 = a0 + codes_.ReadRun(bits_, color);
        const int second = codes_.ReadRun(bits_, !color);
        Require(a1 + second <= page_.width, ErrRead);
        // An empty second run means the rest of the row.
        const int a2 = second == 0 ? page_.width : a1 + second;
        row.ChangeAt(a1);
        row.ChangeAt(a2);
        return a2;
    }

    // Never CodeZeroRun, which comes out as the vertical zeros that it stands for.
    int NextCode() {
        if (zerosLeft_ == 0) {
            const int code = NextWrittenCode();
            // A bad second code stops here before ReadPair could use it as an index.
            Require(code <= CodeZeroRun, StatusFailed);
            if (code != CodeZeroRun) return code;
            zerosLeft_ = codes_.ReadCount(bits_);
            Require(zerosLeft_ > 0, ErrRead);
        }
        --zerosLeft_;
        return CodeVerticalZero;
    }

    int NextWrittenCode() {
        // A carried code was read before the one waiting in second_, so it goes first.
        if (carried_) return *std::exchange(carried_, {});
        if (second_) return *std::exchange(second_, {});
        const CodePair pair = codes_.ReadPair(bits_);
        second_ = pair.second;
        return pair.first;
    }

    // Declared first because the initialisers below use its width.
    BilevelPage page_;
    BilevelBitReader bits_;
    BilevelCodes codes_;
    std::optional<int> carried_;
    std::optional<int> second_;
    int zerosLeft_ = 0;

    ChangeList reference_{page_.width};
    ChangeList current_{page_.width};
    RowPainter painter_{page_.width};
    Bytes above_ = Bytes(RowBytes(page_.width, 1));
    Bytes rebuilt_ = above_;
    Bytes row_ = above_;
};

}  // namespace

void DecodeBilevel(const BilevelPage& page, ByteReader& in, FunctionRef<void(ByteView)> deliver) {
    MakeOwned<BilevelDecoder>(page, in)->Run(deliver);
}

}  // namespace mivo
