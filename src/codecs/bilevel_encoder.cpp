#include <algorithm>
#include <optional>

#include "codecs/bilevel_coder.h"
#include "codecs/bilevel_filters.h"

namespace mivo {
namespace {

// A code with its data.
struct Element {
    int code;
    int count = 0;  // of vertical zeros
    int color = 0;
    int firstRun = 0;
    int secondRun = 0;  // 0 for the rest of the row
};

// Puts codes, their data and the flags of row pairs in the order in which the decoder will want them.
class CodeEmitter {
public:
    CodeEmitter(ByteWriter& out, int mode) : bits_(out), mode_(mode) {}

    void Emit(const Element& element) {
        if (mode_ == BilevelLossless && element.code == CodeVerticalZero && CountZero()) return;
        FlushZeros();
        if (std::exchange(rowEndOpen_, false) && !CanCarry(element.code)) Pair({CodeVerticalZero});
        Pair(element);
    }

    // The row needs only a vertical zero at its end, for which the next row's first code may stand in.
    void LeaveRowEndOpen() { rowEndOpen_ = true; }

    // The decoder reads a flag once it has the last code of the row before, and so all of that code's pair. When one
    // carried code makes a whole row, two flags wait for the same pair.
    void EmitFlag(bool flag) {
        flags_ = flags_ << 1 | flag;
        ++flagCount_;
        if (!first_ && !rowEndOpen_) WriteFlags();
    }

    // The filler pushes the last code's bits into a whole byte; the rest of it is dropped.
    void Finish() {
        constexpr uint32_t kFiller = 0x44;
        FlushZeros();
        if (rowEndOpen_) Pair({CodeVerticalZero});
        if (first_) Pair({CodeVerticalZero});
        bits_.Write(kFiller, 8);
        bits_.FlushWholeBytes();
    }

private:
    static constexpr int kMostZeros = 63;
    static constexpr int kShortestZeroRun = 23;

    // The zero that closes the row before is counted first. False when the counter is full.
    bool CountZero() {
        if (zeros_ < kMostZeros && std::exchange(rowEndOpen_, false)) ++zeros_;
        if (zeros_ == kMostZeros) return false;
        ++zeros_;
        return true;
    }

    void FlushZeros() {
        if (zeros_ >= kShortestZeroRun) Pair({CodeZeroRun, std::exchange(zeros_, 0)});
        for (; zeros_ > 0; --zeros_) Pair({CodeVerticalZero});
    }

    bool CanCarry(int code) const {
        if (code == CodeVerticalZero || code == CodeHorizontal) return false;
        if (mode_ == BilevelLossless) return code < CodeVerticalZero || code == CodePass;
        return mode_ != BilevelThinned || flagCount_ == 0 || first_;
    }

    void Pair(const Element& element) {
        if (!first_) {
            first_ = element;
            return;
        }
        codes_.WritePair(bits_, {first_->code, element.code});
        WriteData(*first_);
        WriteFlags();
        WriteData(element);
        first_.reset();
    }

    void WriteData(const Element& element) {
        if (element.code == CodeZeroRun) codes_.WriteCount(bits_, element.count);
        if (element.code != CodeHorizontal) return;
        codes_.WriteRun(bits_, element.color, element.firstRun);
        codes_.WriteRun(bits_, !element.color, element.secondRun);
    }

    void WriteFlags() { bits_.Write(std::exchange(flags_, 0), std::exchange(flagCount_, 0)); }

    BilevelBitWriter bits_;
    BilevelCodes codes_;
    int mode_;
    std::optional<Element> first_;  // waits for the second of its pair
    int zeros_ = 0;
    bool rowEndOpen_ = false;
    uint32_t flags_ = 0;
    int flagCount_ = 0;
};

struct RowLists {
    explicit RowLists(int width) : reference(width), wanted(width), coded(width) {}

    ChangeList reference;
    ChangeList wanted;
    ChangeList coded;  // in the lossy modes some changes are moved or dropped
};

// Chooses the codes of one row.
class RowCoder {
public:
    RowCoder(const BilevelPage& page, RowLists& lists, BitRow below, CodeEmitter& out)
        : width_(page.width),
          lossy_(page.mode != BilevelLossless),
          reference_(lists.reference, width_),
          wanted_(lists.wanted, width_),
          below_(below),
          out_(out),
          coded_(lists.coded.Begin()),
          a1_(wanted_[0]) {}

    // Returns the end of the coded changes.
    int* Run() {
        while (a0_ < width_) {
            if (begun_ && a1_ == width_ && B1() == width_) {
                out_.LeaveRowEndOpen();
                break;
            }
            if (Offset() <= kReach) {
                TryVertical();
            } else if (reference_.B(2) < a1_ && (lossy_ || a1_ <= reference_.B(kPassHorizon))) {
                out_.Emit({CodePass});
                MoveTo(reference_.B(2));
            } else {
                TryHorizontal();
            }
        }
        return coded_;
    }

private:
    static constexpr int kReach = CodeVerticalZero;  // of a vertical code
    static constexpr int kPassHorizon = 5;           // beyond b5 two runs are cheaper than the passes

    int B1() const { return reference_.B(1); }
    int Offset() const { return std::abs(B1() - a1_); }

    // The run that starts at a1, or the one after it; 0 past the end of the row.
    int RunAtA1() const { return wanted_[next_ + 1] - a1_; }
    int RunAtA2() const { return wanted_[next_ + 2] - wanted_[next_ + 1]; }

    // The Try functions may drop a speck instead of coding, and leave the choice to be made again.
    void TryVertical() {
        if (lossy_ && Offset() > 1 && RunAtA1() == 1 && DropSpeckAtA1()) return;
        if (lossy_ && Offset() == kReach && RunAtA1() > 1) a1_ += a1_ < B1() ? 1 : -1;
        // The lossy decoder takes a code to the left of the row's end for the next row's. TrimRowEnd avoids that
        // everywhere but at the first change.
        if (lossy_ && B1() == width_ && a1_ < width_) return EmitRuns(next_ + 1);
        out_.Emit({CodeVerticalZero + B1() - a1_});
        Keep(a1_);
        MoveTo(SeekA1(next_ + 1));
    }

    void TryHorizontal() {
        if (lossy_ && RunAtA1() == 1 && IsLoose(a1_, ColorBefore(next_ + 1))) {
            return DropSpeckAtA1() ? TrimRowEnd() : EmitRuns(next_ + 1);
        }
        const bool speckAtA2 = lossy_ && RunAtA2() == 1 && IsLoose(wanted_[next_ + 1], ColorBefore(next_));
        EmitRuns(next_ + (speckAtA2 ? 3 : 1));
    }

    void EmitRuns(size_t a2Index) {
        const int a2 = wanted_[a2Index];
        out_.Emit({.code = CodeHorizontal,
                   .color = ColorBefore(next_),
                   .firstRun = a1_ - a0_,
                   .secondRun = a2 == width_ ? 0 : a2 - a1_});
        Keep(a1_);
        Keep(a2);
        SeekA1(a2Index + 1);
        MoveTo(a2);
    }

    // A lone 0 that goes on in the row below is the top of a stroke.
    bool IsLoose(int x, int bit) const { return bit == 1 || below_[x] == 1; }

    bool DropSpeckAtA1() {
        if (!begun_ && wanted_[next_ + 2] >= width_ - kReach) return false;
        SeekA1(next_ + 2);
        return true;
    }

    void TrimRowEnd() {
        if (B1() == width_ && Offset() <= kReach) a1_ = width_;
    }

    // Returns the former a1.
    int SeekA1(size_t index) {
        next_ = index;
        return std::exchange(a1_, wanted_[index]);
    }

    void Keep(int change) {
        if (change < width_) *coded_++ = change;
    }

    void MoveTo(int a0) {
        a0_ = a0;
        begun_ = true;
        if (a0 == width_) return;
        reference_.Follow(a0, ColorBefore(next_));
        if (lossy_) TrimRowEnd();
    }

    int width_;
    bool lossy_;
    ReferenceRow reference_;
    RowChanges wanted_;
    BitRow below_;
    CodeEmitter& out_;
    int* coded_;
    int a0_ = 0;
    int a1_;
    size_t next_ = 0;  // the index of the wanted change that a1 stands for
    bool begun_ = false;
};

class BilevelEncoder {
public:
    BilevelEncoder(const BilevelPage& page, ByteWriter& out) : page_(page), out_(out, page.mode) {}

    void Run(FunctionRef<ByteView(int)> fetch) {
        if (page_.mode == BilevelLossless) {
            for (int y = 0; y < page_.height; ++y) CodeRow(fetch(y));
        } else {
            RunLossy(fetch);
        }
        out_.Finish();
    }

private:
    static constexpr uint8_t kBlank = 0xFF;  // what lies above the first row and below the last

    void RunLossy(FunctionRef<ByteView(int)> fetch) {
        Bytes above(RowBytes(page_.width, 1), kBlank);
        Bytes row = above;
        Bytes below = above;
        RowPainter painter(page_.width);
        CopyBytes(below, fetch(0));
        for (int y = 0; y < page_.height; ++y) {
            std::swap(row, below);
            if (y + 1 < page_.height) {
                CopyBytes(below, fetch(y + 1));
                if (HasRowPairs(page_.mode) && y % 2 == 0 && LeaveOut({above}, {row}, {below})) continue;
                CleanRow({above}, row, {below}, page_.width);
            } else {
                std::ranges::fill(below, kBlank);
            }
            CodeRow(row, {below});
            PaintBilevelRow(painter, lists_.reference, page_.width, above);
        }
    }

    bool LeaveOut(BitRow above, BitRow row, BitRow below) {
        const bool leftOut = CanLeaveOut(above, row, below, page_.width);
        out_.EmitFlag(leftOut);
        return leftOut;
    }

    void CodeRow(ByteView row, BitRow below = {}) {
        ScanBilevelRow(lists_.wanted, row);
        lists_.coded.Close(RowCoder(page_, lists_, below, out_).Run());
        std::swap(lists_.reference, lists_.coded);
    }

    BilevelPage page_;
    CodeEmitter out_;
    RowLists lists_{page_.width};
};

}  // namespace

void EncodeBilevel(const BilevelPage& page, FunctionRef<ByteView(int)> fetch, ByteWriter& out) {
    MakeOwned<BilevelEncoder>(page, out)->Run(fetch);
}

}  // namespace mivo
